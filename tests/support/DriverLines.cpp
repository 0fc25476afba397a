// Looking up the script driver's output lines.
#include "tests/support/DriverLines.h"

#include <gtest/gtest.h>

#include <sstream>

namespace test_support {

// Turns printed output into parsed JSON lines and answers questions about them by filtering on
// each line's "type". Lines accumulate over several read() calls, so a lookup covers everything
// read so far. The node lookups build on one another: dumps_of() narrows lines_of("node") by path
// ending, and node() and texts_of() draw on its result.
void DriverLines::read(const std::string& printed)
{
    std::istringstream in(printed);
    for (std::string line; std::getline(in, line);) {
        if (line.empty())
            continue;
        try {
            lines.push_back(nlohmann::json::parse(line));
        } catch (const nlohmann::json::exception&) {
            // This marks the test as failed without leaving the function, so the remaining lines
            // are still read.
            ADD_FAILURE() << "driver printed a line that is not JSON: " << line;
        }
    }
}

std::vector<nlohmann::json> DriverLines::lines_of(const std::string& type) const
{
    std::vector<nlohmann::json> found;
    for (auto& line : lines)
        if (line.value("type", "") == type)
            found.push_back(line);
    return found;
}

std::vector<nlohmann::json> DriverLines::dumps_of(const std::string& path_end) const
{
    std::vector<nlohmann::json> found;
    for (auto& line : lines_of("node")) {
        if (line.value("path", "").ends_with(path_end))
            found.push_back(line);
    }
    return found;
}

nlohmann::json DriverLines::node(const std::string& path_end) const
{
    auto found = dumps_of(path_end);
    // The last dump wins: with a node dumped before and after a tap, this gives its state after
    // the tap.
    return found.empty() ? nlohmann::json {} : found.back();
}

std::vector<std::string> DriverLines::texts_of(const std::string& path_end) const
{
    std::vector<std::string> texts;
    for (auto& line : dumps_of(path_end))
        texts.push_back(line.value("text", ""));
    return texts;
}

bool DriverLines::logged(const std::string& level, const std::string& text) const
{
    // Both conditions must hold on the same line; an empty argument drops its condition, so two
    // empty ones ask whether anything was logged.
    for (auto& line : lines_of("log"))
        if ((level.empty() || line["level"] == level) && (text.empty() || line["text"] == text))
            return true;
    return false;
}

bool DriverLines::reached(const std::string& screen) const
{
    for (auto& line : lines_of("screen"))
        if (line["name"] == screen)
            return true;
    return false;
}

std::string DriverLines::log_text() const
{
    std::string text;
    for (auto& line : lines) {
        std::string type = line.value("type", "");
        // Other types, such as node dumps, stay out, so a value shown there does not count as
        // logged.
        if (type == "log" || type == "stdout")
            text += line.value("text", "") + "\n";
    }
    return text;
}

}
