// The log's sinks: standard error, the log file, observers; every line redacted first.
#include "platform/log/Log.h"

#include "platform/log/Redact.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace platform::log {
namespace {

constexpr std::size_t log_file_bytes = 1024 * 1024;
// Besides matka.log.
constexpr std::size_t log_files_kept = 3;
// Far below a file's size, so that a file always holds many lines and never grows past its size.
constexpr std::size_t longest_line = 64 * 1024;
// Secret values are few (the token, the passwords and OTPs of a session); a bound keeps each line's search short.
constexpr std::size_t secret_values_kept = 32;

struct State {
    std::mutex mutex;
    std::shared_ptr<spdlog::sinks::stderr_sink_mt> stderr_sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    std::shared_ptr<spdlog::sinks::rotating_file_sink_mt> file_sink;
    std::shared_ptr<spdlog::logger> logger;
    LineObserver line_observer;
    DiagnosticObserver diagnostic_observer;
    bool stdout_enabled = true;
    std::vector<std::string> secret_fields;
    std::vector<std::string> masked_fields;
    std::vector<std::string> secret_values; // oldest first

    std::string redacted(std::string_view text, std::size_t longest) const
    {
        return redact_secrets(text, { secret_fields, secret_values, masked_fields, longest });
    }

    State()
    {
        logger = std::make_shared<spdlog::logger>("matka", stderr_sink);
        logger->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
        logger->set_level(spdlog::level::info);
        // A line must be on disk before a crash that it might explain.
        logger->flush_on(spdlog::level::info);
    }
};

// Built on first use, so a line logged during another file's static initialisation still finds a
// working logger.
State& state()
{
    static State instance;
    return instance;
}

spdlog::level::level_enum to_spdlog(Level level)
{
    switch (level) {
    case Level::info:
        return spdlog::level::info;
    case Level::warning:
        return spdlog::level::warn;
    case Level::error:
        return spdlog::level::err;
    }
    // Reached only by a value outside the enumerators; ranking it as an error keeps it from being
    // filtered out.
    return spdlog::level::err;
}

void write(Level level, std::string_view text)
{
    State& s = state();
    std::string line;
    LineObserver observer;
    {
        std::lock_guard lock(s.mutex);
        line = s.redacted(text, longest_line);
        s.logger->log(to_spdlog(level), "{}", line);
        observer = s.line_observer;
    }
    // Called outside the lock so that an observer may itself log.
    if (observer)
        observer(level, line);
}

// The log file holds reply texts, so only the player may read it.
void create_private_file(const std::filesystem::path& file)
{
    // The mode counts only when the file is created, and without O_TRUNC earlier lines survive; a
    // file that already exists gets its mode from after_open below.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "cannot create log file " + file.string());
    ::close(fd);
}

}

void info(std::string_view text)
{
    write(Level::info, text);
}

void warning(std::string_view text)
{
    write(Level::warning, text);
}

void error(std::string_view text)
{
    write(Level::error, text);
}

void diagnostic(std::string_view text)
{
    std::string line;
    DiagnosticObserver observer;
    bool to_stdout;
    {
        std::lock_guard lock(state().mutex);
        // Diagnostic lines come from the client's own generators, not from replies, and are kept whole.
        line = state().redacted(text, std::string_view::npos);
        observer = state().diagnostic_observer;
        to_stdout = state().stdout_enabled;
    }
    if (to_stdout)
        std::cout << line << std::endl;
    if (observer)
        observer(line);
}

void open_file(const std::filesystem::path& dir)
{
    if (!std::filesystem::exists(dir)) {
        std::filesystem::create_directories(dir);
        // Only a directory made here is restricted; an existing one keeps its permissions.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    }
    std::filesystem::path file = dir / "matka.log";
    create_private_file(file);
    // Rotated files are renamed from this one and keep its mode; the fresh file after a rotation is made private too.
    spdlog::file_event_handlers handlers;
    handlers.after_open = [](const spdlog::filename_t&, std::FILE* stream) { ::fchmod(::fileno(stream), 0600); };
    // The false means an existing file is appended to, not rotated at opening. If this throws, the
    // previous sink is still in place.
    auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
        file.string(), log_file_bytes, log_files_kept, false, handlers);
    State& s = state();
    std::lock_guard lock(s.mutex);
    auto& sinks = s.logger->sinks();
    // A second call moves the log to the new file instead of writing to both.
    if (s.file_sink)
        std::erase(sinks, s.file_sink);
    // The logger's own set_pattern reached only the sinks it had then, so a later sink needs the
    // same pattern again.
    sink->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
    s.file_sink = sink;
    sinks.push_back(sink);
}

// The level is set on the sink, not the logger, so the file and the observer still get every line.
void set_stderr_lines(StderrLines lines)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    switch (lines) {
    case StderrLines::none:
        s.stderr_sink->set_level(spdlog::level::off);
        break;
    case StderrLines::warnings:
        s.stderr_sink->set_level(spdlog::level::warn);
        break;
    case StderrLines::all:
        s.stderr_sink->set_level(spdlog::level::trace);
        break;
    }
}

void set_stderr_enabled(bool enabled)
{
    set_stderr_lines(enabled ? StderrLines::all : StderrLines::none);
}

void set_stdout_enabled(bool enabled)
{
    std::lock_guard lock(state().mutex);
    state().stdout_enabled = enabled;
}

void set_line_observer(LineObserver observer)
{
    std::lock_guard lock(state().mutex);
    state().line_observer = std::move(observer);
}

void set_diagnostic_observer(DiagnosticObserver observer)
{
    std::lock_guard lock(state().mutex);
    state().diagnostic_observer = std::move(observer);
}

// Replaces the whole list, for log and diagnostic lines alike.
void set_secret_fields(std::vector<std::string> names)
{
    std::lock_guard lock(state().mutex);
    state().secret_fields = std::move(names);
}

void set_masked_fields(std::vector<std::string> names)
{
    std::lock_guard lock(state().mutex);
    state().masked_fields = std::move(names);
}

void hide_value(std::string value)
{
    if (value.empty())
        return;
    std::lock_guard lock(state().mutex);
    auto& values = state().secret_values;
    // A value seen again becomes the newest, so that the token sent with every request is never the one dropped.
    std::erase(values, value);
    if (values.size() == secret_values_kept)
        values.erase(values.begin());
    values.push_back(std::move(value));
}

}
