// Group commit: writes from many threads share transactions, yet each one commits or rolls back on its own.
#include "refservice/Checkpointer.h"
#include "refservice/Database.h"
#include "tests/support/Processes.h"
#include "tests/support/SyncWatchVfs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(Database, ConcurrentWritesRollBackOnlyTheOneThatThrew)
{
    test_support::TempDir dir;
    refservice::Database database(dir.path() / "store.db");
    database.write(
        [](refservice::Transaction& tx) { tx.exec("CREATE TABLE rows(id INTEGER PRIMARY KEY, value INTEGER)"); });

    constexpr int threads = 8;
    constexpr int writes = 200;
    std::atomic<int> refused { 0 };
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < writes; ++i) {
                const int value = t * writes + i;
                try {
                    const auto id = database.write([&](refservice::Transaction& tx) {
                        tx.exec("INSERT INTO rows(value) VALUES(?)", value);
                        // Every seventh write fails after its insert: the insert must not survive.
                        if (value % 7 == 0)
                            throw std::runtime_error("refused");
                        return tx.last_insert_id();
                    });
                    EXPECT_GT(id, 0);
                } catch (const std::runtime_error&) {
                    ++refused;
                }
            }
        });
    }
    for (auto& worker : workers)
        worker.join();

    const int total = threads * writes;
    int expected_refused = 0;
    for (int v = 0; v < total; ++v)
        expected_refused += v % 7 == 0;
    EXPECT_EQ(refused, expected_refused);
    database.read([&](refservice::Transaction& tx) {
        EXPECT_EQ(tx.integer("SELECT COUNT(*) FROM rows"), total - expected_refused);
        EXPECT_EQ(tx.integer("SELECT COUNT(*) FROM rows WHERE value % 7 = 0"), 0);
    });
}

// Writers that never pause leave the log no moment at which it is all copied back; it must still be started over
// instead of growing with everything ever written.
TEST(Database, LogStaysBoundedUnderSteadyWrites)
{
    test_support::TempDir dir;
    const auto file = dir.path() / "store.db";
    refservice::Database database(file);
    database.write(
        [](refservice::Transaction& tx) { tx.exec("CREATE TABLE blobs(id INTEGER PRIMARY KEY, data TEXT)"); });

    // The log may pass its limit by the groups committed while the writer learns of it. Three times the bound is
    // written in all, in writes of 16 pages that replace each other, so the store itself stays small.
    constexpr std::uintmax_t page = 4096;
    constexpr std::uintmax_t bound
        = (refservice::Checkpointer::limit_pages + refservice::Checkpointer::restart_pages) * page;
    const std::string data(16 * page - 256, 'x');
    constexpr int threads = 4;
    const int writes = static_cast<int>(3 * bound / (16 * page) / threads);
    std::atomic<std::uintmax_t> largest { 0 };
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < writes; ++i) {
                database.write([&](refservice::Transaction& tx) {
                    tx.exec("REPLACE INTO blobs(id, data) VALUES(?, ?)", t * 4 + i % 4, data);
                });
                std::error_code error;
                const auto size = std::filesystem::file_size(file.string() + "-wal", error);
                if (!error && size > largest)
                    largest = size;
            }
        });
    }
    for (auto& worker : workers)
        worker.join();

    EXPECT_LT(largest.load(), bound);
    database.read(
        [&](refservice::Transaction& tx) { EXPECT_EQ(tx.integer("SELECT COUNT(*) FROM blobs"), threads * 4); });
}

// A write returns only once its group's log is on disk: a reply that says money moved must survive a power cut.
TEST(Database, AWriteReturnsOnlyOnceItsLogIsSynced)
{
    const test_support::SyncWatchVfs watch;
    test_support::TempDir dir;
    refservice::Database database(dir.path() / "store.db");
    database.write(
        [](refservice::Transaction& tx) { tx.exec("CREATE TABLE rows(id INTEGER PRIMARY KEY, data TEXT)"); });
    EXPECT_FALSE(watch.log_has_unsynced_writes());

    // A row on one page, and one that spans many, each written alone so nothing else is in flight at the check.
    for (const std::size_t size : { std::size_t { 10 }, std::size_t { 64 * 1024 } }) {
        const int syncs_before = watch.log_syncs();
        database.write(
            [&](refservice::Transaction& tx) { tx.exec("INSERT INTO rows(data) VALUES(?)", std::string(size, 'x')); });
        EXPECT_FALSE(watch.log_has_unsynced_writes()) << size << " bytes";
        EXPECT_GT(watch.log_syncs(), syncs_before) << size << " bytes";
    }
}

} // namespace
