// Giving back a loaded object's code pages: they leave the resident set, the code still runs, its data stays.
#include "platform/sys/CodePages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

int counter = 7; // in the test program's writable data, which the file holds

__attribute__((noinline)) int bump()
{
    return ++counter;
}

// The resident KiB of the mapping that holds the address, from /proc/self/smaps.
long resident_kib(const void* address)
{
    auto wanted = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> from >> dash >> to && dash == '-') {
            inside = wanted >= from && wanted < to;
            continue;
        }
        if (inside && line.rfind("Rss:", 0) == 0)
            return std::atol(line.c_str() + 4);
    }
    return -1;
}

TEST(ReleaseCodePages, DropsResidentCodeAndKeepsWhatTheObjectWrote)
{
    counter = 41;
    const void* code = reinterpret_cast<const void*>(&bump);
    long before = resident_kib(code);
    ASSERT_GT(before, 64);
    ASSERT_TRUE(platform::release_code_pages(code));
    EXPECT_LT(resident_kib(code), before);
    EXPECT_EQ(bump(), 42);

    auto on_heap = std::make_unique<int>(0);
    EXPECT_FALSE(platform::release_code_pages(on_heap.get()));
}

}
