// Records the log lines written while it lives, for tests that check what the platform reports.
#pragma once

#include "platform/log/Log.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform_test {

// Turns stderr output off and gathers the observed log lines, each with its level, for as long as
// a CapturedLog lives, so that a test can compare them with the lines it expects.
struct CapturedLine {
    platform::log::Level level;
    std::string text;
    bool operator==(const CapturedLine&) const = default;
};

class CapturedLog {
public:
    CapturedLog()
    {
        platform::log::set_stderr_enabled(false);
        // The observer holds this object's address, so the object must stay where it is; that is
        // why copying is deleted.
        platform::log::set_line_observer(
            [this](platform::log::Level level, std::string_view text) { lines.push_back({ level, std::string(text) }); });
    }
    ~CapturedLog()
    {
        // Taken out first, since a line logged after destruction would be pushed into a vector
        // that is gone.
        platform::log::set_line_observer(nullptr);
        platform::log::set_stderr_enabled(true);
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

    std::vector<CapturedLine> lines;
};

}
