// Timestamped log lines on standard error, one lock so that lines of different workers never mix.
#include "refservice/Log.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace refservice::log {
namespace {

// Funnels info, warning and error through write, which drops the line while the quiet flag is set
// and otherwise prints and flushes it under one mutex.
std::mutex g_mutex;
std::atomic<bool> g_quiet { false };

void write(const char* level, std::string_view text)
{
    if (g_quiet.load(std::memory_order_relaxed))
        return;
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    // localtime_r fills the caller's own struct, so the time can be formatted before the lock is
    // taken.
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    const std::lock_guard lock(g_mutex);
    // The precision bounds the read, since a string_view need not end in a zero byte.
    std::fprintf(stderr, "%s [%s] %.*s\n", stamp, level, static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
}

} // namespace

void info(std::string_view text)
{
    write("info", text);
}
void warning(std::string_view text)
{
    write("warning", text);
}
void error(std::string_view text)
{
    write("error", text);
}
void set_quiet(bool quiet)
{
    g_quiet.store(quiet);
}
bool quiet()
{
    return g_quiet.load(std::memory_order_relaxed);
}

} // namespace refservice::log
