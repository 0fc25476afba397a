// A writer killed at random moments never leaves the store holding a mix of two saves.
#include "platform/store/PreferenceStore.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

namespace {

using platform::PreferenceStore;

// Forks a writer that saves numbered generations without end, kills it after a random delay, then
// opens the file in the parent and checks that all values belong to one generation. A pipe carries
// the number of each finished save, which tells the parent the oldest generation it may find. All
// rounds share one file, so each writer carries on from what the killed one before it left.
constexpr int keys_per_generation = 200;

std::string key(int i)
{
    return "key" + std::to_string(i);
}

// Saves generation after generation, reporting each one on the pipe once its save has returned.
[[noreturn]] void write_generations(const std::filesystem::path& file, int report_fd)
{
    try {
        auto store = PreferenceStore::open(file);
        // A new store reads 0 here, so the first generation is 1 and 0 stands for nothing saved
        // yet.
        for (std::int32_t generation = store->get_int(key(0)) + 1;; ++generation) {
            for (int i = 0; i < keys_per_generation; ++i)
                store->set_int(key(i), generation);
            store->set_string("generation", std::to_string(generation));
            store->set_float("real", static_cast<float>(generation));
            // Makes removal part of the test: generation 3 holds this key, and generation 4 must
            // have lost it together with its other changes.
            if (generation % 2 == 1)
                store->set_int("odd", generation);
            else
                store->remove("odd");
            store->save();
            // Sent only after save has returned, so a number on the pipe is a promise that the
            // generation is in the file. A write this small goes into a pipe whole or not at all.
            if (::write(report_fd, &generation, sizeof generation) != sizeof generation)
                ::_exit(3);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "writer failed: %s\n", e.what());
    }
    ::_exit(2);
}

// The last generation the writer reported before it died, or `previous` when it reported none.
std::int32_t last_reported(int read_fd, std::int32_t previous)
{
    std::int32_t generation = 0;
    // Numbers sent before the kill stay readable. The read returns 0 and ends the loop once no
    // write end is open, which is why the parent closes its own copy before it gets here.
    while (::read(read_fd, &generation, sizeof generation) == sizeof generation)
        previous = generation;
    return previous;
}

TEST(PreferenceStoreKill, EveryKillLeavesOneWholeGeneration)
{
    auto dir = std::filesystem::temp_directory_path() / ("matka-store-kill-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    auto file = dir / "prefs.db";
    // A fixed seed repeats the same delays on each run, though where the writer stands when it is
    // killed still varies.
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> delay_us(0, 40'000);
    std::int32_t committed = 0;

    for (int round = 0; round < 50; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            // Does not return, so the child never runs on into the parent's half of the test.
            write_generations(file, fds[1]);
        }
        ::close(fds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // A writer that failed ends itself with status 2 or 3 instead of dying by the signal, and
        // is caught here.
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer exited with " << WEXITSTATUS(status) << " in round " << round;
        // Starting from committed holds a writer killed before its first report to the generation
        // of the round before.
        std::int32_t reported = last_reported(fds[0], committed);
        ::close(fds[0]);

        auto store = PreferenceStore::open(file);
        std::int32_t found = store->get_int(key(0));
        // The kill can fall between the save and its report: with 12 reported, the file may
        // already hold 13, but never 11 or 14.
        ASSERT_TRUE(found == reported || found == reported + 1)
            << "round " << round << ": found " << found << ", reported " << reported;
        for (int i = 1; i < keys_per_generation; ++i)
            ASSERT_EQ(store->get_int(key(i)), found) << "round " << round << ", " << key(i);
        // With nothing saved yet the text is absent and reads as empty, not as "0".
        if (found > 0) {
            EXPECT_EQ(store->get_string("generation"), std::to_string(found)) << "round " << round;
            EXPECT_EQ(store->get_float("real"), static_cast<float>(found)) << "round " << round;
        }
        EXPECT_EQ(store->has_key("odd"), found % 2 == 1) << "round " << round;
        committed = found;
    }
    // Without this the test would also pass if no writer ever got as far as a save.
    EXPECT_GT(committed, 0);
    std::filesystem::remove_all(dir);
}

}
