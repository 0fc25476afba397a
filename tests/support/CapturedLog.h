// Records the log lines and diagnostic lines written while it lives, for tests that check what the client reports.
#pragma once

#include "platform/log/Log.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

struct CapturedLine {
    platform::log::Level level;
    std::string text;
    bool operator==(const CapturedLine&) const = default;
};

// Standard error and standard output stay quiet meanwhile; the destructor turns them back on.
class CapturedLog {
public:
    CapturedLog()
    {
        platform::log::set_stderr_enabled(false);
        platform::log::set_stdout_enabled(false);
        platform::log::set_line_observer([this](platform::log::Level level, std::string_view text) {
            lines.push_back({ level, std::string(text) });
        });
        platform::log::set_diagnostic_observer([this](std::string_view text) { diagnostics.emplace_back(text); });
    }
    ~CapturedLog()
    {
        platform::log::set_line_observer(nullptr);
        platform::log::set_diagnostic_observer(nullptr);
        platform::log::set_stderr_enabled(true);
        platform::log::set_stdout_enabled(true);
    }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (auto& line : lines)
            out.push_back(line.text);
        return out;
    }
    // Whether a log line of exactly this text was written.
    bool has(std::string_view text) const
    {
        return std::ranges::any_of(lines, [&](const CapturedLine& line) { return line.text == text; });
    }
    void clear()
    {
        lines.clear();
        diagnostics.clear();
    }

    std::vector<CapturedLine> lines;
    std::vector<std::string> diagnostics;
};

}
