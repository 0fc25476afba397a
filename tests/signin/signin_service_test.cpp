// The sign-in road end to end: the real client's driver against matka-service over loopback HTTP.
#include "tests/support/LoopbackServer.h"
#include "tests/support/Processes.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using test_support::HeadlessRun;

// Each test types a script into the client and then judges only what the run printed: the order of
// screens, the texts of dumped nodes and the log. screens_of and texts_of reduce those lines to
// plain lists that one expectation can compare. The first test runs the client twice on one
// temporary directory, so the second run starts from what the first one stored.
std::vector<std::string> screens_of(const HeadlessRun& run)
{
    std::vector<std::string> names;
    for (auto& line : run.lines_of("screen"))
        names.push_back(line["name"]);
    return names;
}

// The leading slash in a path_end such as "/HomeMainWallet" makes it match a whole node name, not
// the tail of a longer one.
std::vector<std::string> texts_of(const HeadlessRun& run, const std::string& path_end)
{
    std::vector<std::string> texts;
    for (auto& line : run.lines_of("node"))
        if (line["path"].get<std::string>().ends_with(path_end))
            texts.push_back(line.value("text", ""));
    return texts;
}

TEST(SignInAgainstService, RegisterLogOutSignInAndComeBackByToken)
{
    test_support::ServiceProcess service({ "--demo", "--quiet" });
    test_support::TempDir client;

    HeadlessRun first = run_headless(service,
        "wait 3.1\n"
        "tap OpenRegister\nset @Login.UsermobileReg 9123456780\nset @Login.UserPasswordReg newpass1\n"
        "tap-op Login.RegsiterOtpSend\nwait 0.5\n"
        "set @Login.UserOtpReg 1234\ntap-op Login.RegsiterEnterOtp\nwait 1.5\n"
        "dump @UserDataManager.HomeMainWallet\n"
        "tap SideLogout\nwait 3.5\n"
        "set @Login.UsermobileLogin 9876543210\nset @Login.PasswordLogin matka123\ntap-op Login.LoginWithPassword\n"
        "wait 1.5\ndump @UserDataManager.HomeMainWallet\ndump @UserDataManager.HomeLiveWallet\n"
        "dump @UserDataManager.SildUseMobile\nquit\n",
        client.path());
    // The message after << is evaluated only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(first.lines_of("error").empty()) << first.lines_of("error").front().dump();
    EXPECT_EQ(screens_of(first), (std::vector<std::string> { "Login", "Lobby", "Login", "Lobby" }));
    // The new account starts at 0 and 9876543210 holds 5790, so the second dump also shows that
    // the first account's wallet is gone.
    EXPECT_EQ(texts_of(first, "/HomeMainWallet"), (std::vector<std::string> { "0", "5790" }));
    EXPECT_EQ(texts_of(first, "/HomeLiveWallet"), std::vector<std::string> { "640" });
    EXPECT_EQ(texts_of(first, "/SildUseMobile"), std::vector<std::string> { "9876543210" });

    HeadlessRun second = run_headless(service, "wait 2.5\nprefs\nquit\n", client.path(), { "--show-secrets" });
    EXPECT_EQ(screens_of(second), (std::vector<std::string> { "Login", "Lobby" }));
    // No credentials are typed in this run, so the Lobby can only be reached through the stored
    // token, checked by the very first request.
    ASSERT_EQ(second.lines_of("request").front()["url"], service.app_url() + "validatetoken.php");

    std::string token;
    for (auto& pref : second.lines_of("pref"))
        if (pref["key"] == "Token")
            token = pref["value"];
    // Searching for an empty string succeeds at position 0, so an empty token would make the leak
    // check below fail for the wrong reason.
    ASSERT_FALSE(token.empty());
    for (const HeadlessRun* run : { &first, &second })
        for (const std::string& secret : { token, std::string("newpass1"), std::string("matka123") })
            EXPECT_EQ(run->log_text().find(secret), std::string::npos) << secret;
}

TEST(SignInAgainstService, ASignInNeverAnsweredEndsAtTheRequestTimeLimitWithTheNetworkError)
{
    test_support::RawReplyServer mute("", test_support::RawPace::at_once_then_hold);
    test_support::TempDir client;
    auto start = std::chrono::steady_clock::now();
    HeadlessRun run = test_support::run_headless(mute.url("/api/"), mute.url("/"),
        "wait 3.1\nset @Login.UsermobileLogin 9876543210\nset @Login.PasswordLogin matka123\n"
        "tap-op Login.LoginWithPassword\nwait 1\ndump @Login.MessageText\nquit\n",
        client.path(), { "--request-timeout", "1" });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(texts_of(run, "/MessageText"), std::vector<std::string> { "Network error. Please try again later." });
    // Only the start of the message is matched, because the elapsed milliseconds that follow
    // differ from run to run.
    EXPECT_NE(run.log_text().find("Network error: Operation timed out after "), std::string::npos) << run.log_text();
}

}
