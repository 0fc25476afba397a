// The log's sinks: observers, standard error, the diagnostic stream and the log file all see redacted lines, and
// the files stay within their bound however long the lines.
#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace log = platform::log;

// Writes lines through the log and checks what reaches each sink. The fixture's observers gather
// log lines and diagnostics in two separate lists, so a test can tell which way a text went. The
// settings of the log are shared by the whole process, so the fixture sets its secret fields and
// observers before each test and puts the sinks back after it. The file tests open a log in a
// directory of their own, write enough to reach the limits, and then read the files back from
// disk.
struct Line {
    log::Level level;
    std::string text;
};

// Captures the observers and restores the default sinks after each test.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        log::set_secret_fields({ "vertoken", "TokenOpt" });
        log::set_line_observer([this](log::Level level, std::string_view text) {
            // The text arrives as a view, so it is copied to outlive the call.
            lines.push_back({ level, std::string(text) });
        });
        log::set_diagnostic_observer([this](std::string_view text) { diagnostics.emplace_back(text); });
    }

    void TearDown() override
    {
        // The observers hold a pointer to this fixture, so they must be gone before it is
        // destroyed, or the next line logged would write to a dead object.
        log::set_line_observer(nullptr);
        log::set_diagnostic_observer(nullptr);
        // Several tests turn standard error off, and without this the next test would start with
        // it off.
        log::set_stderr_enabled(true);
    }

    std::vector<Line> lines;
    std::vector<std::string> diagnostics;
};

std::filesystem::path fresh_dir(const std::string& name)
{
    // The process id keeps test runs that go on at the same time out of each other's files. The
    // directory is removed but not made, so opening the log has to create it.
    auto dir = std::filesystem::temp_directory_path() / ("matka-log-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

unsigned mode_of(const std::filesystem::path& path)
{
    // Zeroed first, so a file that can't be read gives mode 0, which matches none of the expected
    // modes.
    struct stat st { };
    ::stat(path.c_str(), &st);
    return st.st_mode & 0777;
}

TEST_F(LogTest, EachLevelReachesTheObserverRedacted)
{
    // The order of the writers is the order in which the lines are expected, since the loop below
    // compares them by index.
    const std::pair<std::function<void(std::string_view)>, log::Level> writers[]
        = { { log::info, log::Level::info }, { log::warning, log::Level::warning }, { log::error, log::Level::error } };
    for (const auto& [write, level] : writers)
        write(R"(Response: {"vertoken":"s3cret"})");

    ASSERT_EQ(lines.size(), 3u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].level, writers[i].second);
        EXPECT_EQ(lines[i].text, R"(Response: {"vertoken":"<hidden>"})");
    }
    EXPECT_TRUE(diagnostics.empty());
}

TEST_F(LogTest, AHiddenValueAndMaskedFieldsStayOutOfLaterLines)
{
    log::set_masked_fields({ "account" });
    log::hide_value("s3cret-Pass");
    log::info(R"(Response: [{"message":"your password s3cret-Pass works","account":"123456789012"}])");
    // The fixture doesn't reset the masked fields, so the test clears them itself, before an
    // assertion can end it early.
    log::set_masked_fields({});

    ASSERT_EQ(lines.size(), 1u);
    // The account has 12 digits, so 8 become stars and the last 4 stay.
    EXPECT_EQ(lines[0].text, R"(Response: [{"message":"your password <hidden> works","account":"********9012"}])");
}

TEST_F(LogTest, ALongLineKeepsItsStartAndSaysHowMuchWasLeftOut)
{
    std::string reply(3 * 1024 * 1024, 'x');
    log::info("Response: " + reply);

    ASSERT_EQ(lines.size(), 1u);
    // The limit of 65,536 bytes counts the 10 bytes of "Response: ", which leaves 65,526 for the
    // reply. The whole line is 3,145,738 bytes, so the note reports 3,080,202 left out.
    const std::string kept = "Response: " + std::string(64 * 1024 - 10, 'x');
    EXPECT_EQ(lines[0].text, kept + " [" + std::to_string(reply.size() + 10 - kept.size()) + " bytes left out]");
}

TEST_F(LogTest, StandardErrorCanBeTurnedOff)
{
    ::testing::internal::CaptureStderr();
    log::info("shown on stderr");
    log::set_stderr_enabled(false);
    log::info("kept off stderr");
    std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_NE(err.find("shown on stderr"), std::string::npos);
    EXPECT_EQ(err.find("kept off stderr"), std::string::npos);
    // The observer gets both lines, as turning standard error off silences that sink alone.
    EXPECT_EQ(lines.size(), 2u);
}

TEST_F(LogTest, StandardErrorTakesTheLevelsItIsSetTo)
{
    // Each row: what standard error is set to, and whether an info line and a warning reach it.
    struct Case {
        log::StderrLines lines;
        bool info;
        bool warning;
    };
    for (const Case& c : { Case { log::StderrLines::none, false, false },
             Case { log::StderrLines::warnings, false, true }, Case { log::StderrLines::all, true, true } }) {
        // Set again for each row, so no row depends on the one before it.
        log::set_stderr_lines(c.lines);
        ::testing::internal::CaptureStderr();
        log::info("an info line");
        log::warning("a warning line");
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("an info line") != std::string::npos, c.info) << err;
        EXPECT_EQ(err.find("a warning line") != std::string::npos, c.warning) << err;
    }
}

TEST_F(LogTest, DiagnosticGoesToStandardOutputNotTheLog)
{
    ::testing::internal::CaptureStdout();
    log::diagnostic("123 456");
    std::string out = ::testing::internal::GetCapturedStdout();

    // Standard output gets a newline after the text, while the observer gets the text alone.
    EXPECT_EQ(out, "123 456\n");
    EXPECT_EQ(diagnostics, std::vector<std::string> { "123 456" });
    EXPECT_TRUE(lines.empty());
}

TEST_F(LogTest, FileIsPrivateAndHoldsRedactedLines)
{
    // The log directory is a level below the fresh one, so opening the file must create both.
    auto dir = fresh_dir("file") / "data";
    log::open_file(dir);
    log::set_stderr_enabled(false);
    log::warning(R"({"TokenOpt":"4411","status":0})");

    auto file = dir / "matka.log";
    std::ifstream in(file);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_NE(content.str().find(R"({"TokenOpt":"<hidden>","status":0})"), std::string::npos);
    EXPECT_EQ(content.str().find("4411"), std::string::npos);
    EXPECT_EQ(mode_of(dir), 0700u);
    EXPECT_EQ(mode_of(file), 0600u);
    std::filesystem::remove_all(dir.parent_path());
}

TEST_F(LogTest, FileRotatesAndEveryFileStaysPrivate)
{
    auto dir = fresh_dir("rotate") / "state";
    log::open_file(dir);
    log::set_stderr_enabled(false);
    // Over three files' worth: the oldest lines go, the newest stay, and no file grows past its size.
    std::string filler(1000, 'x');
    // Each line is a little over 1,000 bytes, so 4,000 of them pass 4,000,000 bytes, while three
    // full files hold 3,145,728.
    for (int i = 0; i < 4000; ++i)
        log::info("line " + std::to_string(i) + " " + filler);

    for (const char* name : { "matka.log", "matka.1.log", "matka.2.log" }) {
        // Stops the test here if a file is missing, because file_size would throw on it.
        ASSERT_TRUE(std::filesystem::exists(dir / name)) << name;
        EXPECT_LE(std::filesystem::file_size(dir / name), 1024u * 1024u) << name;
        EXPECT_EQ(mode_of(dir / name), 0600u) << name;
    }
    // With matka.log and three numbered files making up the full set of four, this would be a
    // fifth.
    EXPECT_FALSE(std::filesystem::exists(dir / "matka.4.log"));
    std::ifstream newest(dir / "matka.log");
    std::stringstream content;
    content << newest.rdbuf();
    // The newest line stands in the file without a number, so writing goes on there and the
    // numbered files hold older lines.
    EXPECT_NE(content.str().find("line 3999 "), std::string::npos);
    std::filesystem::remove_all(dir.parent_path());
}

// Replies of any length: the log is four files of at most 1 MiB whatever the service sends.
TEST_F(LogTest, FilesStayWithinTheirBoundWhateverTheLinesHold)
{
    auto dir = fresh_dir("bound") / "state";
    log::open_file(dir);
    log::set_stderr_enabled(false);
    // Enough of them to fill every file many times over.
    std::string reply(2 * 1024 * 1024, 'y');
    // Each line is cut to about 64 KiB before it is written, so 100 of them come to some 6.25 MiB,
    // still more than the 4 MiB that four files may hold.
    for (int i = 0; i < 100; ++i)
        log::info("Response: " + reply);

    std::uintmax_t total = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        EXPECT_LE(entry.file_size(), 1024u * 1024u) << entry.path().filename();
        total += entry.file_size();
    }
    EXPECT_LE(total, 4u * 1024u * 1024u);
    // An empty directory would meet both upper bounds, so this proves that something was written.
    EXPECT_GT(total, 0u);
    std::filesystem::remove_all(dir.parent_path());
}

}
