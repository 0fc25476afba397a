// A test fixture that records the log lines and diagnostic lines written while it lives.
#pragma once

#include "platform/log/Log.h"

#include <string>
#include <string_view>
#include <vector>

namespace numbers_test {

// Collects what the platform log reports while a LogCapture lives, so a test can compare it with
// LogLine values. The constructor mutes stderr and stdout and installs two observers that append
// to the vectors; the destructor undoes both.
struct LogLine {
    platform::log::Level level;
    std::string text;

    bool operator==(const LogLine&) const = default;
};

class LogCapture {
public:
    LogCapture()
    {
        // Log settings belong to the whole process, so one capture should live at a time: the
        // destructor clears the observers and does not bring back earlier ones.
        platform::log::set_stderr_enabled(false);
        platform::log::set_stdout_enabled(false);
        platform::log::set_line_observer(
            [this](platform::log::Level level, std::string_view text) { lines.push_back({level, std::string(text)}); });
        platform::log::set_diagnostic_observer([this](std::string_view text) { diagnostics.emplace_back(text); });
    }

    ~LogCapture()
    {
        // Observers go first, because they write through this object's pointer into vectors that
        // are destroyed right after this body.
        platform::log::set_line_observer(nullptr);
        platform::log::set_diagnostic_observer(nullptr);
        platform::log::set_stderr_enabled(true);
        platform::log::set_stdout_enabled(true);
    }

    // A copy would leave the observers filling the first object, and its destructor would end the
    // capture early.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void clear()
    {
        lines.clear();
        diagnostics.clear();
    }

    std::vector<LogLine> lines;
    std::vector<std::string> diagnostics;
};

}
