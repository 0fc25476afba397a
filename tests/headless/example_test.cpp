// The example script of the README still runs on the real "Login" screen: every node it names is there, and
// the sign-in it performs sends what it says. No service listens, so the sign-in ends in a network error.
#include "tests/support/Processes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<nlohmann::json> run_example(const std::filesystem::path& data_dir)
{
    std::string command = std::string("'") + MATKA_BINARY_DIR + "/matka' --headless --script '" + MATKA_SOURCE_DIR
        + "/examples/headless-example.txt' --app-url http://127.0.0.1:9/api/ --site-url http://127.0.0.1:9/"
        + " --clock '2026-12-22 10:00:00' --data-dir '" + data_dir.string() + "'";
    std::vector<nlohmann::json> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return lines;
    std::string output;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0);
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

TEST(HeadlessExample, RunsOnTheRealSignInScreen)
{
    test_support::TempDir data;
    auto lines = run_example(data.path());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front()["type"], "screen");
    EXPECT_EQ(lines.front()["name"], "Login");
    std::vector<nlohmann::json> requests;
    bool dumped = false;
    bool state = false;
    for (auto& line : lines) {
        std::string type = line["type"];
        EXPECT_NE(type, "error") << line.dump();
        if (type == "request")
            requests.push_back(line);
        dumped = dumped || type == "node";
        state = state || type == "state";
    }
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["url"], "http://127.0.0.1:9/api/loginpass.php");
    EXPECT_EQ(requests[0]["form"], nlohmann::json::parse(R"([["tokenver","9876543210"],["password","<hidden:8>"]])"));
    EXPECT_TRUE(dumped);
    EXPECT_TRUE(state);
    EXPECT_EQ(lines.back()["type"], "quit");
}

}
