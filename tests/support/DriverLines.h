// The JSON lines the script driver printed, in or out of process, and what the tests look up in them.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace test_support {

struct DriverLines {
    std::vector<nlohmann::json> lines;

    // Appends each printed line; a line that is not JSON fails the test.
    void read(const std::string& printed);

    std::vector<nlohmann::json> lines_of(const std::string& type) const;
    // Every `dump` line of the node whose path ends so, in order; the last of them (null when none); their texts.
    std::vector<nlohmann::json> dumps_of(const std::string& path_end) const;
    nlohmann::json node(const std::string& path_end) const;
    std::vector<std::string> texts_of(const std::string& path_end) const;
    // Whether a log line of that level (any level when empty) was written, with exactly that text (any when empty).
    bool logged(const std::string& level, const std::string& text = "") const;
    bool reached(const std::string& screen) const;
    // Every log line's text and every stdout line, joined, for scanning.
    std::string log_text() const;
};

}
