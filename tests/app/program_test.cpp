// The matka program from the outside: --version, usage errors that exit 2 with the usage, no window without a
// display, the settings checked at start and named when wrong, the reply limit from each place it is set, the log
// under the state folder, and a terminal that gets warnings only.
#include "tests/support/LoopbackServer.h"
#include "tests/support/Processes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

// Starts the built client as a child process for each case and judges it by its exit code, its two
// output streams and the files it leaves. run_client does the work: it builds the arguments and
// environment, waits for the child to end and returns an Outcome. Each test has its own temporary
// folder, which also holds the captured output, scripts and settings, and runs within one test
// share it. POSIX leaves the declaration of environ to the program that uses it.
extern char** environ;

namespace {

// An exit code of -1 means that the client could not be started or did not end by exiting, for
// instance when a signal killed it.
struct Outcome {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened gives an empty string, so a missing log shows up as a failed
// expectation on its text.
std::string read_all(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the client with these arguments and, replacing or adding to the test's own, these environment variables
// (an empty value removes one). Standard input is empty.
Outcome run_client(const test_support::TempDir& dir, std::vector<std::string> args,
    std::vector<std::pair<std::string, std::string>> env = {})
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        // The name is compared together with its "=", so replacing DISPLAY does not also drop a
        // variable whose name merely starts with DISPLAY.
        bool replaced
            = std::any_of(env.begin(), env.end(), [&](auto& pair) { return text.rfind(pair.first + "=", 0) == 0; });
        if (!replaced)
            environment.push_back(text);
    }
    for (auto& [name, value] : env) {
        // An empty value has already dropped the inherited entry above; skipping it here is what
        // leaves the variable unset instead of set to nothing.
        if (!value.empty())
            environment.push_back(name + "=" + value);
    }
    // By convention the first argument is the program itself. The vector is a copy, so the
    // caller's arguments stay as they were.
    args.insert(args.begin(), MATKA_PROGRAM);
    // argv and envp only point into the strings of args and environment. Neither vector may change
    // between here and the spawn, and both pointer lists need a null at the end.
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    // Output goes to files rather than pipes, so a client that writes a lot cannot block on a full
    // pipe while waitpid waits for it. O_TRUNC keeps the text of an earlier run in the same folder
    // out of this one.
    auto out_file = dir.path() / "out.txt";
    auto err_file = dir.path() / "err.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    Outcome outcome;
    // posix_spawn returns 0 on success and an error number otherwise. On failure nothing is waited
    // for and exit_code keeps its -1.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // Read only after waitpid, when the client has finished writing.
    outcome.out = read_all(out_file);
    outcome.err = read_all(err_file);
    return outcome;
}

bool holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(ClientProgram, SaysItsVersionAndRefusesWrongUseWithTheUsage)
{
    test_support::TempDir dir;
    Outcome version = run_client(dir, { "--version" });
    EXPECT_EQ(version.exit_code, 0);
    // rfind with position 0 can match only at the very start, so this checks a prefix.
    EXPECT_EQ(version.out.rfind("matka ", 0), 0u) << version.out;

    // Each row: the arguments, and what the error names.
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // The window sizes cover a missing height, a size that is refused although well formed, and a
    // third part. The reply limits cover zero, a fraction and 1073741825, one more than the
    // largest accepted value.
    const Case cases[] = {
        { { "--no-such-flag" }, "--no-such-flag" },
        { { "--headless", "--offscreen" }, "exclude each other" },
        { { "--offscreen" }, "--offscreen needs --script FILE" },
        { { "--headless", "--window-size", "412" }, "--window-size takes WxH" },
        { { "--headless", "--window-size", "50x50" }, "--window-size takes WxH" },
        { { "--headless", "--window-size", "412x915x2" }, "--window-size takes WxH" },
        { { "https://example.com/" }, "a matka:// address is opened in the window only" },
        { { "--headless", "matka://funds" }, "a matka:// address is opened in the window only" },
        { { "--headless", "--max-reply-bytes", "0" }, "--max-reply-bytes" },
        { { "--headless", "--max-reply-bytes", "1.5" }, "--max-reply-bytes" },
        { { "--headless", "--max-reply-bytes", "1073741825" }, "--max-reply-bytes" },
    };
    for (const Case& c : cases) {
        Outcome outcome = run_client(dir, c.args);
        EXPECT_EQ(outcome.exit_code, 2) << c.args.front();
        EXPECT_TRUE(holds(outcome.err, c.says)) << outcome.err;
        EXPECT_TRUE(holds(outcome.err, "Usage:")) << outcome.err;
    }
}

TEST(ClientProgram, WithoutADisplaySaysSoAndEnds)
{
    test_support::TempDir dir;
    // Both variables are removed, since either one could lead the client to a display of the
    // machine that runs the test. The expected exit code is 1, which sets this apart from the 2 of
    // a usage error.
    Outcome outcome = run_client(dir, { "--quit-after", "5", "--data-dir", (dir.path() / "data").string() },
        { { "DISPLAY", "" }, { "WAYLAND_DISPLAY", "" } });
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_TRUE(holds(outcome.err, "no display")) << outcome.err;
}

TEST(ClientProgram, NamesEachSettingThatCannotBeUsedOnStandardError)
{
    test_support::TempDir dir;
    // The temporary stream is destroyed at the end of this statement, so the script is written out
    // and closed before the client starts.
    std::ofstream(dir.path() / "script") << "frames 1\n";
    std::vector<std::string> base
        = { "--offscreen", "--script", (dir.path() / "script").string(), "--data-dir", (dir.path() / "data").string() };
    // Each row: the settings given, and what the warning says of them (nothing for settings that can be used).
    struct Case {
        std::vector<std::string> settings;
        std::vector<std::string> says;
    };
    // The first row shows that plain http to a loopback host and https to another host are both
    // accepted. The next two each spoil only the app address; the last two leave out the site
    // address and name a certificate file that does not exist.
    const Case cases[] = {
        { { "--app-url", "http://127.0.0.1:9/api/", "--site-url", "https://example.com/" }, {} },
        { { "--app-url", "ftp://example.com/api/", "--site-url", "http://[::1]:9/" },
            { "AppUrl \"ftp://example.com/api/\" cannot be used: unsupported URL scheme: ftp" } },
        { { "--app-url", "http://example.com/api/", "--site-url", "http://localhost:9/" },
            { "AppUrl \"http://example.com/api/\" cannot be used: plain http is only allowed to a loopback host" } },
        { { "--app-url", "http://127.0.0.1:9/api/" }, { "AppUrl1 has no value: set it with --site-url" } },
        { { "--app-url", "http://127.0.0.1:9/api/", "--site-url", "http://127.0.0.1:9/", "--ca-file",
              "/no/such/ca.pem" },
            { "ca_file \"/no/such/ca.pem\" cannot be read: No such file or directory" } },
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = base;
        args.insert(args.end(), c.settings.begin(), c.settings.end());
        // The inherited addresses and certificate file are removed and the settings folder points
        // into the test's own, so the machine's configuration cannot supply the value that a row
        // leaves out.
        Outcome outcome = run_client(dir, args,
            { { "MATKA_APP_URL", "" }, { "MATKA_SITE_URL", "" }, { "MATKA_CA_FILE", "" },
                { "XDG_CONFIG_HOME", (dir.path() / "config").string() } });
        // A setting that cannot be used is only warned about: the client still runs the script and
        // exits with 0.
        EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
        for (auto& said : c.says)
            EXPECT_TRUE(holds(outcome.err, said)) << outcome.err;
        // With nothing to expect, the loop above checks nothing, so this makes sure that no
        // setting was complained about.
        if (c.says.empty()) {
            EXPECT_FALSE(holds(outcome.err, "Setting:")) << outcome.err;
        }
    }
}

TEST(ClientProgram, WithNoServiceSetTalksToTheLocalServiceAtItsDefaultAddress)
{
    test_support::TempDir dir;
    std::ofstream(dir.path() / "script") << "state\n";
    // With no address flags, both variables removed and an empty settings folder, only the
    // built-in default is left to supply the addresses.
    Outcome outcome = run_client(dir,
        { "--headless", "--script", (dir.path() / "script").string(), "--data-dir", (dir.path() / "data").string() },
        { { "MATKA_APP_URL", "" }, { "MATKA_SITE_URL", "" }, { "XDG_CONFIG_HOME", (dir.path() / "config").string() } });
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_TRUE(holds(outcome.out, R"("AppUrl":"http://127.0.0.1:8088/api/")")) << outcome.out;
    EXPECT_TRUE(holds(outcome.out, R"("AppUrl1":"http://127.0.0.1:8088/")")) << outcome.out;
    // With --data-dir given, the log is in that same folder.
    std::string log = read_all(dir.path() / "data" / "matka.log");
    EXPECT_TRUE(holds(log, "No service is set: using the local service at http://127.0.0.1:8088/api/")) << log;
    EXPECT_FALSE(holds(log, "Setting:")) << log;
}

// A sign-in whose reply passes the limit ends as a network error, its cause in the log, whichever place set it.
TEST(ClientProgram, TakesTheReplyLimitFromAFlagTheEnvironmentOrTheSettingsFile)
{
    // The body is 5000 spaces and 14 characters of JSON, 5014 bytes, well over the limit of 1000
    // used below. JSON allows leading spaces, so the reply is still valid when read whole. There
    // is no Content-Length, so the headers do not announce the size.
    test_support::RawReplyServer service(
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n" + std::string(5000, ' ')
        + R"([{"status":1}])");
    test_support::TempDir dir;
    std::ofstream(dir.path() / "script") << "wait 3.1\nset @Login.UsermobileLogin 9876543210\n"
                                            "set @Login.PasswordLogin matka123\ntap-op Login.LoginWithPassword\n"
                                            "wait 1\nquit\n";
    // The client looks for matka/settings.json under XDG_CONFIG_HOME, which each run below points
    // at this config folder.
    std::filesystem::create_directories(dir.path() / "config" / "matka");
    auto settings = dir.path() / "config" / "matka" / "settings.json";
    std::vector<std::string> args = { "--headless", "--script", (dir.path() / "script").string(), "--app-url",
        service.url("/api/"), "--site-url", service.url("/"), "--data-dir", (dir.path() / "data").string() };
    // Each row: a flag, the environment variable, the settings file's text; what the client says.
    struct Case {
        std::vector<std::string> flag;
        std::string env;
        std::string settings;
        int exit_code;
        std::string says;
    };
    const std::string cause = "the reply is larger than 1000 bytes";
    // The first three rows set the same limit from one place each. The fourth sets three different
    // ones: only the flag's 1000 can produce the expected text, so the flag wins over 99 and 7.
    // Three unusable values then end in exit code 2, and the last row sets no limit, so the 5014
    // bytes are read.
    const Case cases[] = {
        { { "--max-reply-bytes", "1000" }, "", "{}", 0, "Network error: " + cause },
        { {}, "1000", "{}", 0, "Network error: " + cause },
        { {}, "", R"({"max_reply_bytes":1000})", 0, "Network error: " + cause },
        { { "--max-reply-bytes", "1000" }, "99", R"({"max_reply_bytes":7})", 0, "Network error: " + cause },
        { {}, "1000x", "{}", 2, "must be a whole number of bytes from 1 to 1073741824" },
        { {}, "", R"({"max_reply_bytes":-5})", 2, "must be a whole number of bytes from 1 to 1073741824" },
        { {}, "", R"({"max_reply_bytes":"1000"})", 2, "must be a whole number of bytes from 1 to 1073741824" },
        { {}, "", "{}", 0, "Response: " },
    };
    for (const Case& c : cases) {
        // Opening the file again empties it, so no row sees the settings of the one before.
        std::ofstream(settings) << c.settings;
        std::vector<std::string> run_args = args;
        run_args.insert(run_args.end(), c.flag.begin(), c.flag.end());
        Outcome outcome = run_client(dir, run_args,
            { { "MATKA_MAX_REPLY_BYTES", c.env }, { "XDG_CONFIG_HOME", (dir.path() / "config").string() } });
        EXPECT_EQ(outcome.exit_code, c.exit_code) << c.settings << outcome.err;
        // A run that ends well reports on standard output, while a refused limit is reported on
        // standard error.
        EXPECT_TRUE(holds(outcome.exit_code == 0 ? outcome.out : outcome.err, c.says)) << outcome.out << outcome.err;
        if (c.exit_code == 0) {
            // The comparison works both ways: the warning must be there when the limit cut the
            // reply and must be absent in the last row.
            bool cut = c.says != "Response: ";
            EXPECT_EQ(holds(outcome.out,
                          "\"level\":\"warning\",\"text\":\"Reply of " + service.url("/api/loginpass.php")
                              + " not read: " + cause),
                cut)
                << outcome.out;
        }
    }
}

TEST(ClientProgram, LogsUnderTheStateFolderAndShowsInfoLinesOnlyWhenVerbose)
{
    test_support::TempDir dir;
    std::ofstream(dir.path() / "script") << "frames 1\n";
    // No --data-dir is given here, so these three folders decide where the client puts its files.
    std::vector<std::pair<std::string, std::string>> env = { { "XDG_STATE_HOME", (dir.path() / "state").string() },
        { "XDG_DATA_HOME", (dir.path() / "data").string() }, { "XDG_CONFIG_HOME", (dir.path() / "config").string() } };
    std::vector<std::string> args = { "--offscreen", "--script", (dir.path() / "script").string(), "--app-url",
        "http://127.0.0.1:9/api/", "--site-url", "http://127.0.0.1:9/" };
    // Each row: whether --verbose is given, and whether info lines reach standard error.
    for (bool verbose : { false, true }) {
        auto run_args = args;
        if (verbose)
            run_args.push_back("--verbose");
        Outcome outcome = run_client(dir, run_args, env);
        EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
        // Comparing with the flag checks both runs: info lines must be absent without --verbose
        // and present with it.
        EXPECT_EQ(holds(outcome.err, "[info]"), verbose) << outcome.err;
    }
    auto log = dir.path() / "state" / "matka" / "matka.log";
    ASSERT_TRUE(std::filesystem::exists(log));
    EXPECT_TRUE(holds(read_all(log), "[info]"));
    // The word struct is needed because a function named stat exists too and would hide the type.
    struct stat info { };
    ::stat(log.c_str(), &info);
    // The mask drops the file type bits and leaves the permissions: only the owner may read and
    // write the log.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "data" / "matka" / "prefs.sqlite3"));
    // The preferences belong in the data folder and the log in the state folder, so a log here
    // would mean that the two were mixed up.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "data" / "matka" / "matka.log"));
}

}
