// The lobby's home controller, log-out and the password change, driven through the driver on canned replies.
#include "tests/support/ActionPopups.h"
#include "tests/support/DriverSession.h"

#include <gtest/gtest.h>

namespace test_support {
namespace {

// Plays scripts of lobby actions against queued service replies and compares the resulting lines:
// label dumps, screens entered, stored preferences, opened links and wallet state. A test queues
// its replies before running the script, because the lobby asks for the balances as soon as it
// loads. Most scripts begin with the stored profile, which supplies the token that requests carry.
// Waits are chosen to fall just before and just after a timer's end where a popup's duration
// matters.
const std::string wallet_ok = R"([{"status":1,"wallet":1250.5,"WinAmount":99.5,"UnclearWallet":10,"message":"ok"}])";

// Returns script lines that end in a newline, so a test can append its own commands directly. A
// later pref-set of the same key replaces the value given here.
std::string stored_profile()
{
    return "pref-set Token string tok-9\npref-set UserName string Asha\npref-set mobile string 9876543210\n"
           "pref-set whatapp string 919876500000\npref-set adminmobile string 919876500001\n";
}

TEST(Screens, BothRealLayoutsBindEveryNameBothWays)
{
    Session session;
    session.run("load Lobby\nframes 2\nload Login\nframes 2\n");
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(session.lines_of("error").empty()) << session.lines_of("error").front().dump();
    // The three entries are the Login screen of the start-up, then the two loads, which puts the
    // Lobby at index 1.
    ASSERT_EQ(session.lines_of("screen").size(), 3u);
    EXPECT_EQ(session.lines_of("screen")[1]["name"], "Lobby");
}

TEST(HomeLabels, RefreshFillsEveryLabelFromTheWalletAndTheStore)
{
    Session session;
    session.service.queue("livewalletdata.php", ok(wallet_ok));
    // The withdrawal rule is not part of the stored profile and is added here; its value contains
    // spaces and runs to the end of the line.
    session.run(stored_profile()
        + "pref-set withdrawal_rules string 10 AM to 6 PM\nload Lobby\nwait 1.1\n"
          "dump @UserDataManager.MainWalletaddfundsPanel\ndump @UserDataManager.MainWalletaddfundsPanel1\n"
          "dump @UserDataManager.HomeMainWallet\ndump @UserDataManager.HomeLiveWallet\n"
          "dump @UserDataManager.WinWalletaddfundsPanel\ndump @UserDataManager.HomeUnclearWallet\n"
          "dump @UserDataManager.TranUnclearWallet\ndump @UserDataManager.SildUserName\n"
          "dump @UserDataManager.SildUseMobile\ndump @UserDataManager.withdrawal_rules\n"
          "dump @UserDataManager.whatapp\ndump @UserDataManager.adminmobile\n");
    // Three amounts feed seven labels, some with the rupee sign and some without.
    // MainWalletaddfundsPanel1 shows the winnings of 99.5, not the main balance its name suggests.
    // The remaining labels come from the stored preferences.
    const std::vector<std::pair<std::string, std::string>> expected = {
        { "/MainWalletaddfundsPanel", "₹1250.5" },
        { "/MainWalletaddfundsPanel1", "99.5" },
        { "/HomeMainWallet", "1250.5" },
        { "/HomeLiveWallet", "99.5" },
        { "/WinWalletaddfundsPanel", "₹99.5" },
        { "/HomeUnclearWallet", "10" },
        { "/TranUnclearWallet", "10" },
        { "/SildUserName", "Asha" },
        { "/SildUseMobile", "9876543210" },
        { "/withdrawal_rules", "Withdrawls time is 10 AM to 6 PM" },
        { "/whatapp", "919876500000" },
        { "/adminmobile", "919876500001" },
    };
    for (auto& [label, text] : expected)
        EXPECT_EQ(session.texts_of(label), std::vector<std::string> { text }) << label;
    auto refresh = session.service.requests_to("livewalletdata.php");
    ASSERT_EQ(refresh.size(), 1u);
    // The first form field carries the stored token, so the request is tied to the profile set by
    // the script.
    EXPECT_EQ(refresh[0].form[0].value, "tok-9");
}

TEST(HomeLabels, ZeroBalancesAndAnAbsentRuleStillReadWhole)
{
    Session session;
    session.service.queue("livewalletdata.php", ok(R"([{"status":1,"wallet":0,"WinAmount":0,"UnclearWallet":0}])"));
    session.run(stored_profile()
        + "load Lobby\nwait 1.1\ndump @UserDataManager.MainWalletaddfundsPanel\n"
          "dump @UserDataManager.HomeMainWallet\ndump @UserDataManager.withdrawal_rules\n");
    EXPECT_EQ(session.texts_of("/MainWalletaddfundsPanel"), std::vector<std::string> { "₹0" });
    EXPECT_EQ(session.texts_of("/HomeMainWallet"), std::vector<std::string> { "0" });
    // With no rule stored, the fixed part of the sentence stays, including its trailing space.
    EXPECT_EQ(session.texts_of("/withdrawal_rules"), std::vector<std::string> { "Withdrawls time is " });
}

TEST(HomeLabels, BalancesAreShownAndReportedToThePaisa)
{
    Session session;
    // The amounts are picked to expose single precision. A 32-bit float near 987654.33 moves in
    // steps of 0.0625 and would hold 987654.3125; 16777217 is 2^24 + 1, the first whole number
    // such a float cannot hold. The negative zero would print as "-0" if its sign were kept.
    session.service.queue("livewalletdata.php",
        ok(R"([{"status":1,"wallet":987654.33,"WinAmount":16777217,"UnclearWallet":-0.0,"message":"ok"}])"));
    session.run(stored_profile()
        + "load Lobby\nwait 1.1\ndump @UserDataManager.MainWalletaddfundsPanel\n"
          "dump @UserDataManager.HomeMainWallet\ndump @UserDataManager.HomeLiveWallet\n"
          "dump @UserDataManager.HomeUnclearWallet\nstate\n");
    EXPECT_EQ(session.texts_of("/MainWalletaddfundsPanel"), std::vector<std::string> { "₹987654.33" });
    EXPECT_EQ(session.texts_of("/HomeMainWallet"), std::vector<std::string> { "987654.33" });
    EXPECT_EQ(session.texts_of("/HomeLiveWallet"), std::vector<std::string> { "16777217" });
    EXPECT_EQ(session.texts_of("/HomeUnclearWallet"), std::vector<std::string> { "0" }) << "never -0";
    ASSERT_EQ(session.lines_of("state").size(), 1u);
    EXPECT_EQ(session.lines_of("state")[0]["Wallet"].dump(),
        R"({"UnclearWallet":0,"depositWallet":987654.33,"pool":0,"winWallet":16777217})")
        << "whole amounts as integers, the others with their paise";
}

TEST(HomeRefresh, OnlyARefusalLeavesTheLobby)
{
    struct Case {
        const char* what;
        platform::net::HttpOutcome outcome;
        bool back_to_login;
    };
    // A refusal is a decodable reply whose status is 0. The other rows carry no verdict on the
    // token, whether the connection, the status code or the body is at fault, so the player stays
    // in the lobby.
    const std::vector<Case> cases = {
        { "refused", ok(R"([{"status":0,"message":"expired"}])"), true },
        { "transport failure", no_connection(), false },
        { "status not 200", status(204), false },
        { "no JSON", ok("<html>"), false },
        { "empty array", ok("[]"), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session session;
        session.service.queue("livewalletdata.php", c.outcome);
        session.run(stored_profile() + "load Lobby\nwait 1.1\nprefs\n");
        auto screens = session.lines_of("screen");
        EXPECT_EQ(screens.back()["name"], c.back_to_login ? "Login" : "Lobby");
        // The flag gathers over the listed preferences, whatever their order. The token must
        // survive in each row, even the refused one, which sets this return to the Login screen
        // apart from a log-out.
        bool token_kept = false;
        for (auto& pref : session.lines_of("pref"))
            token_kept |= pref["key"] == "Token";
        EXPECT_TRUE(token_kept);
    }
}

// A token that "validatetoken.php" accepts and "livewalletdata.php" refuses: back on the sign-in screen the player
// reads why, can sign in, and the client does not flip into the lobby again.
TEST(HomeRefresh, RefusedRefreshStaysOnTheSignInPanel)
{
    const std::string profile = R"([{"status":1,"vertoken":"tok-9","UserName":"Asha","mobile":"9876543210"}])";
    struct Case {
        const char* what;
        const char* reply;
        const char* shown;
    };
    // The second row leaves out the message, which makes the client fall back on its own sentence
    // rather than show an empty error.
    const Case cases[] = {
        { "with a sentence", R"([{"status":0,"message":"Session expired"}])", "Session expired" },
        { "without one", R"([{"status":0}])", "Token is invalid. Please log in again." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session session;
        session.service.queue("validatetoken.php", ok(profile));
        // A second acceptance and a second refusal are queued although neither should be used. If
        // the client validated the kept token again, these replies would carry it back into the
        // lobby and the screen list below would grow.
        session.service.queue("validatetoken.php", ok(profile));
        session.service.queue("livewalletdata.php", ok(c.reply));
        session.service.queue("livewalletdata.php", ok(c.reply));
        // The first wait covers the automatic sign-in and the refused refresh; the further ten
        // seconds give a repeated sign-in time to show itself.
        session.run(stored_profile() + "wait 2.5\nwait 10\ndump @Login.LoginError\ndump @Login.LoginPanel\n");
        std::vector<std::string> screens;
        for (auto& screen : session.lines_of("screen"))
            screens.push_back(screen["name"]);
        EXPECT_EQ(screens, (std::vector<std::string> { "Login", "Lobby", "Login" }));
        // One validation for the whole run shows that the return to the Login screen did not start
        // another.
        EXPECT_EQ(session.service.requests_to("validatetoken.php").size(), 1u);
        EXPECT_EQ(session.texts_of("/LoginError"), std::vector<std::string> { c.shown });
        auto panel = session.dumps_of("/LoginPanel");
        ASSERT_EQ(panel.size(), 1u);
        EXPECT_TRUE(panel[0]["shown"]);
    }
}

TEST(ContactLinks, OpenTheAppLinksOfTheStoredValues)
{
    struct Case {
        const char* key;
        const char* value;
        const char* control;
        const char* opened; // nullptr: nothing opens and a warning is logged
    };
    // A Telegram value loses a leading "@", gains a "+" when it consists of digits, and keeps a
    // "+" it already has. Other text is escaped as one path segment: in "club/join?x=1" the slash,
    // question mark and equals sign become %2F, %3F and %3D, so they cannot change the link's path
    // or query.
    const std::vector<Case> cases = {
        { "telegram", "@matkaclub", "TelegramButton", "https://t.me/matkaclub" },
        { "telegram", "9876543210", "TelegramButton", "https://t.me/+919876543210" },
        { "telegram", "+447700900123", "TelegramButton", "https://t.me/+447700900123" },
        { "telegram", "club/join?x=1", "TelegramButton", "https://t.me/club%2Fjoin%3Fx%3D1" },
        { "telegram", "", "TelegramButton", nullptr },
        { "whatapp", "919876500000", "WhatsappButton", "https://wa.me/919876500000" },
        { "whatapp", "", "WhatsappButton", nullptr },
        { "adminmobile", "919876500001", "CallButton", "tel:919876500001" },
        { "adminmobile", "", "CallButton", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        Session session;
        session.service.queue("livewalletdata.php", ok(wallet_ok));
        // This pref-set follows the stored profile and so overrides its whatapp or adminmobile. An
        // empty value is written as a pair of quotes, so that the command still has an argument.
        session.run(stored_profile() + "pref-set " + c.key + " string " + (*c.value ? c.value : "\"\"")
            + "\nload Lobby\nframes 2\ntap " + c.control + "\n");
        auto opened = session.lines_of("open");
        if (c.opened) {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0]["url"], c.opened);
        } else {
            EXPECT_TRUE(opened.empty());
            EXPECT_TRUE(session.logged("warning"));
        }
    }
}

// A popup's timer hides it only while its own message shows: a later message stays for its own time.
TEST(Popup, EachTimerHidesOnlyItsOwnMessage)
{
    const std::string success_first = R"([{"status":1,"message":"First"}])";
    const std::string refusal_first = R"([{"status":0,"message":"First"}])";
    const std::string success_second = R"([{"status":1,"message":"Second"}])";
    const std::string refusal_second = R"([{"status":0,"message":"Second"}])";
    struct Case {
        const char* name;
        std::string first;
        // Shorter than the first message's own time, so its timer is still running when the second
        // message arrives.
        double gap;
        std::string second;
        const char* shown;
        double seconds; // how long the second message stays
    };
    // In the first row the first message would end at 3 s, while the second arrives at 1 s and
    // should last until 4 s. The checks fall at about 3.9 s, after the older timer has run out,
    // and at 4.1 s. In the third row the second message ends at 2 s, before the older timer. The
    // last row repeats the text, so comparing texts is not enough to tell whose timer has fired.
    const std::vector<Case> cases = {
        { "3 s then 3 s", success_first, 1, success_second, "Second", 3 },
        { "1 s then 3 s", refusal_first, 0.5, success_second, "Second", 3 },
        { "3 s then 1 s", success_first, 1, refusal_second, "Second", 1 },
        { "the same text twice", success_first, 1, success_first, "First", 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session session;
        session.service.queue("livewalletdata.php", ok(wallet_ok));
        // The two replies are taken in order by the two taps on the same control.
        session.service.queue("passwrodch.php", ok(c.first));
        session.service.queue("passwrodch.php", ok(c.second));
        session.run(stored_profile()
            + "load Lobby\nframes 2\ntap SidePassword\nset @ChangePassword.OldPasswrod old12\n"
              "set @ChangePassword.NewPasswrod new12\ntap-op ChangePassword.PasswrodChange\nframes 1\nwait "
            + std::to_string(c.gap)
            + "\ntap-op ChangePassword.PasswrodChange\nframes 1\n"
              "dump @UserDataManager.ErrorText\nwait "
            + std::to_string(c.seconds - 0.1)
            + "\ndump @UserDataManager.ErrorPanel\nwait 0.2\ndump @UserDataManager.ErrorPanel\n");
        EXPECT_EQ(session.texts_of("/ErrorText").front(), c.shown);
        auto panel = session.dumps_of("/ErrorPanel");
        ASSERT_EQ(panel.size(), 2u);
        EXPECT_TRUE(panel[0]["active"]);
        EXPECT_FALSE(panel[1]["active"]);
    }
}

TEST(ChangePasswordTest, ChecksLengthsThenPostsAndShowsTheReplyForItsTime)
{
    struct Case {
        const char* old_password;
        const char* new_password;
        platform::net::HttpOutcome outcome;
        const char* shown;
        double seconds; // how long the popup stays
        bool sent;
    };
    // Four characters are too few and five are enough. In the first row both passwords are short
    // and only the old one is reported, so it is checked first. The two short rows send nothing
    // and leave their queued reply unused. An empty array shows no popup, which the null text and
    // zero seconds stand for.
    const std::vector<Case> cases = {
        { "abcd", "abcd", ok(""), "Old Password invalid ", 2, false },
        { "abcde", "abcd", ok(""), "New Password invalid ", 2, false },
        { "abcde", "fghij", ok(R"([{"status":1,"winamount":0,"message":"Password changed"}])"), "Password changed", 3,
            true },
        { "abcde", "fghij", ok(R"([{"status":0,"message":"Old password is wrong"}])"), "Old password is wrong", 1,
            true },
        { "abcde", "fghij", no_connection(), test_support::not_sent_popup, 3, true },
        { "abcde", "fghij", test_support::no_answer(), test_support::unanswered_popup, 3, true },
        { "abcde", "fghij", ok("[]"), nullptr, 0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.old_password) + " -> " + c.new_password);
        Session session;
        session.service.queue("livewalletdata.php", ok(wallet_ok));
        session.service.queue("passwrodch.php", c.outcome);
        // Stops 0.1 s short of the popup's end, and the later wait of 0.2 s crosses it: a popup of
        // 2 s is checked at about 1.9 s and 2.1 s. Where no popup is expected, half a second gives
        // a wrong one time to appear.
        double before_end = c.seconds > 0 ? c.seconds - 0.1 : 0.5;
        session.run(stored_profile() + "load Lobby\nframes 2\ntap SidePassword\nset @ChangePassword.OldPasswrod "
            + c.old_password + "\nset @ChangePassword.NewPasswrod " + c.new_password
            + "\ntap-op ChangePassword.PasswrodChange\nframes 1\ndump @UserDataManager.ErrorText\nwait "
            + std::to_string(before_end)
            + "\ndump @UserDataManager.ErrorPanel\nwait 0.2\n"
              "dump @UserDataManager.ErrorPanel\n");
        auto requests = session.service.requests_to("passwrodch.php");
        // A password turned down for its length must not reach the service, so the request count
        // is checked as well as the text.
        ASSERT_EQ(requests.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            std::vector<std::pair<std::string, std::string>> form;
            for (auto& field : requests[0].form)
                form.emplace_back(field.name, field.value);
            // Comparing ordered pairs fixes the order and spelling of the fields as well as their
            // values; a map would hide a change of order.
            EXPECT_EQ(form,
                (std::vector<std::pair<std::string, std::string>> {
                    { "verToken", "tok-9" }, { "oldPass", c.old_password }, { "NewPass", c.new_password } }));
        }
        auto panel = session.dumps_of("/ErrorPanel");
        ASSERT_EQ(panel.size(), 2u);
        EXPECT_EQ(session.texts_of("/ErrorText").front(), c.shown ? c.shown : "");
        EXPECT_EQ(panel[0]["active"].get<bool>(), c.shown != nullptr);
        EXPECT_FALSE(panel[1]["active"]);
    }
}

TEST(Logout, ForgetsTokenAndMobileOnlyAndReturnsToSignIn)
{
    Session session;
    session.service.queue("livewalletdata.php", ok(wallet_ok));
    // The wait after the log-out gives the Login screen time to start validating a token, had one
    // been left behind.
    session.run(stored_profile() + "load Lobby\nframes 2\ntap SideLogout\nwait 2.5\nprefs\nstate\n");
    std::map<std::string, std::string> prefs;
    for (auto& pref : session.lines_of("pref"))
        prefs[pref["key"]] = pref["value"].dump();
    EXPECT_FALSE(prefs.contains("Token"));
    EXPECT_FALSE(prefs.contains("mobile"));
    EXPECT_TRUE(prefs.contains("UserName"));
    EXPECT_EQ(session.lines_of("screen").back()["name"], "Login");
    // The refresh had filled the wallet with 1250.5, 99.5 and 10, so these zeros come from the
    // log-out and not from a wallet that was empty all along.
    auto wallet = session.lines_of("state").back()["Wallet"];
    EXPECT_EQ(wallet["depositWallet"], 0);
    EXPECT_EQ(wallet["winWallet"], 0);
    EXPECT_EQ(wallet["UnclearWallet"], 0);
    // The sign-in screen that follows finds no token and validates nothing.
    for (auto& request : session.service.requests())
        EXPECT_EQ(request.url.find("validatetoken.php"), std::string::npos);
    EXPECT_TRUE(session.logged("info", "Token removed successfully."));
}

TEST(Logout, WithNoTokenKeepsTheBalances)
{
    Session session;
    session.service.queue("livewalletdata.php", ok(wallet_ok));
    // The script leaves out the stored profile, so there is no token. The queued refresh still
    // fills the balances, and the log-out still returns to the Login screen, but it does not clear
    // the wallet as it does when it has a token to remove.
    session.run("load Lobby\nframes 2\ntap SideLogout\nframes 2\nstate\n");
    EXPECT_EQ(session.lines_of("state").back()["Wallet"]["depositWallet"], 1250.5);
    EXPECT_EQ(session.lines_of("screen").back()["name"], "Login");
    EXPECT_TRUE(session.logged("info", "No token found to remove."));
}

}
}
