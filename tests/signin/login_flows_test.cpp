// The ways in of the sign-in screen against canned replies: what each reply shows, for how long, and where it leads.
#include "tests/support/DriverSession.h"

#include "wallet/Wallet.h"

#include <gtest/gtest.h>

namespace test_support {
namespace {

// The reply is an array holding one object. Number and string values are mixed on purpose of the
// checks below: whatapp arrives as a number but is expected in the preferences as a string, while
// withlimit stays a number. The token tok-4242 differs from the tok-1 that start_of stores, so the
// success test can tell a replaced token from one left in place.
const std::string profile = R"([{"vertoken":"tok-4242","status":1,"userid":"7","name":"Asha","mobile":"9876543210",
 "image":"a.png","email":"a@b.c","wallet":1250.5,"UnclearWallet":10,"winamoiunt":99.5,"withlimit":500,
 "Depostielimit":100,"promocode":"P1","whatapp":919876500000,"adminmobile":919876500001,"telegram":"@matka",
 "friends":3,"upiid":"a@upi","holderupi":"Asha U","account":"123456","holderbank":"Asha B","ifsccode":"SBIN01",
 "bankname":"SBI","message":"Welcome","withdrawal_rules":"10 AM to 6 PM"}])";
// Also serves as the closing reply where a test looks only at the request, because a refusal never
// leads to the lobby.
const std::string refusal = R"([{"status":0,"message":"Refused here"}])";
// The TokenOpt value must come back as tokenver when the registration OTP is submitted;
// LoginRequests checks that round trip.
const std::string otp_sent = R"([{"status":1,"TokenOpt":"otp-handle","message":"OTP sent"}])";

// Each flow: what it takes to reach its control, the endpoint it calls, and what comes before (queued replies).
struct Flow {
    const char* name;
    // Used twice: as the key under which the reply is queued, and as the end of the URL that
    // LoginRequests expects.
    const char* endpoint;
    // Script lines, each ended by a newline, because the tests append further commands directly
    // behind them.
    std::string steps;
    // Replies for requests that the steps themselves set off on the way. The tests queue them as
    // successes, and the reply under test goes to the flow's own endpoint.
    std::vector<std::pair<const char*, std::string>> before = {};
};

// Has no steps because the stored token that start_of writes is enough to set off the request.
const Flow token { "token validation", "validatetoken.php", "" };
const Flow password { "password sign-in", "loginpass.php",
    "set @Login.UsermobileLogin 9876543210\nset @Login.PasswordLogin pass123\ntap-op Login.LoginWithPassword\n" };
const Flow register_otp { "registration OTP request", "register.php",
    "tap OpenRegister\nset @Login.UsermobileReg 9876543210\nset @Login.UserPasswordReg regpass9\n"
    "tap-op Login.RegsiterOtpSend\n" };
// The two frames between the steps let the first reply arrive before the OTP is submitted, since
// the submit sends the handle from that reply.
const Flow register_submit { "registration OTP submit", "registerotp.php",
    "tap OpenRegister\nset @Login.UsermobileReg 9876543210\nset @Login.UserPasswordReg regpass9\n"
    "tap-op Login.RegsiterOtpSend\nframes 2\nset @Login.UserOtpReg 7319\ntap-op Login.RegsiterEnterOtp\n",
    { { "register.php", otp_sent } } };
const Flow register_password { "registration with password", "registerpass.php",
    "tap OpenRegister\nset @Login.UsermobileReg 9876543210\nset @Login.UserPasswordReg regpass9\ntap-op "
    "Login.RegisterPass\n" };
const Flow reset_otp { "reset OTP request", "forgetmobile.php",
    "tap OpenForget\nset @Login.Forgetmobile 9876543210\ntap-op Login.Forgetpassword\n" };
// Runs the whole OTP request first, then fills in the OTP and the new password. Unlike the
// registration submit, its form carries the mobile number again and not the handle from the first
// reply.
const Flow reset { "reset", "forgetotp.php",
    "tap OpenForget\nset @Login.Forgetmobile 9876543210\ntap-op Login.Forgetpassword\nframes 2\n"
    "set @Login.ForgetOtp 5821\nset @Login.ForgetPassword newpw77\ntap-op Login.ForGetOpt\n",
    { { "forgetmobile.php", otp_sent } } };
const Flow guest { "guest play", "playasguestlogin.php", "tap-op Login.PlayAsGuest\n" };

// What the second look, 3.2 seconds after the first, must find: both labels empty, both labels
// unchanged, or nothing in particular.
enum class Lasts { cleared, stays, not_checked };

struct Row {
    // Refers to the constants above rather than copying them, which start_of relies on when it
    // compares addresses.
    const Flow& flow;
    const char* outcome;
    platform::net::HttpOutcome reply;
    const char* label; // "MessageText", "LoginError", or nullptr when nothing shows
    const char* text;
    Lasts lasts;
};

// Lives at namespace scope so that the c_str() pointers kept in the rows stay valid after
// failure_rows returns.
const std::string network = "Network error. Please try again later.";

std::vector<Row> failure_rows()
{
    auto failed = no_connection();
    // A 204 stands for "status not 200" because a server error is a different case: the HTTP 500
    // row expects the same network text as a lost connection, while 204 gives the flow's own text.
    auto no_content = status(204);
    auto empty = ok("[]");
    auto refused = ok(refusal);
    // A reply with status 200 whose body is not JSON. The rows that use it expect both labels to
    // stay empty.
    auto garbage = ok("<html>busy</html>");
    // The countdown of an earlier OTP request rewrites MessageText every second, so those rows check only the
    // text right after the reply.
    auto c = Lasts::cleared, s = Lasts::stays, n = Lasts::not_checked;
    // A row with a null label and Lasts::cleared demands that both labels are empty at both looks.
    // The expected texts differ between flows for the same reply, as with the empty array, so a
    // row for one flow can't be derived from another.
    return {
        { token, "transport failure", failed, "MessageText", network.c_str(), s },
        { token, "status not 200", no_content, "LoginError", "Token validation failed", c },
        { token, "empty array", empty, "LoginError", "Invalid response format", c },
        { token, "status 0", refused, "LoginError", "Token is invalid. Please log in again.", c },
        { token, "no JSON", garbage, nullptr, "", c },
        { password, "transport failure", failed, "MessageText", network.c_str(), s },
        { password, "status not 200", no_content, "MessageText", "Invalid username or password", c },
        { password, "HTTP 500", status(500, "oops"), "MessageText", network.c_str(), s },
        { password, "empty array", empty, "MessageText", "Invalid response format", c },
        { password, "status 0", refused, "MessageText", "Refused here", c },
        { password, "no JSON", garbage, nullptr, "", c },
        { register_otp, "transport failure", failed, "MessageText", network.c_str(), c },
        { register_otp, "status not 200", no_content, "MessageText", "Invalid username or password", c },
        { register_otp, "empty array", empty, nullptr, "", c },
        { register_otp, "status 0", refused, "MessageText", "Refused here", c },
        { register_submit, "transport failure", failed, "MessageText", network.c_str(), n },
        { register_submit, "status not 200", no_content, "MessageText", "Invalid username or password", n },
        { register_submit, "empty array", empty, "MessageText", "Invalid response format", n },
        { register_password, "transport failure", failed, "MessageText", network.c_str(), c },
        { register_password, "status not 200", no_content, "MessageText", "Invalid username or password", c },
        { register_password, "empty array", empty, "MessageText", "Invalid response format", c },
        { register_password, "status 0", refused, "MessageText", "Refused here", c },
        { reset_otp, "transport failure", failed, "MessageText", network.c_str(), s },
        { reset_otp, "status not 200", no_content, nullptr, "", c },
        { reset_otp, "empty array", empty, nullptr, "", c },
        { reset_otp, "status 0", refused, "MessageText", "Refused here", c },
        { reset, "transport failure", failed, "MessageText", network.c_str(), n },
        { reset, "status 0", refused, "MessageText", "Refused here", n },
        { guest, "transport failure", failed, "LoginError", network.c_str(), c },
        { guest, "status not 200", no_content, "LoginError", "Invalid username or password", c },
        { guest, "empty array", empty, nullptr, "", c },
        { guest, "status 0", refused, nullptr, "", c },
    };
}

// Gives the opening part of the script, up to the point where the flow's own steps can run.
std::string start_of(const Flow& flow)
{
    // Compares addresses, not contents, so callers must pass the constant itself. A copy of token
    // would get the plain wait and no stored Token, and its request would lack tok-1.
    if (&flow == &token)
        return "pref-set Token string tok-1\nwait 2.1\n";
    return "wait 3.1\n";
}

TEST(LoginFailures, EachReplyShowsItsMessageForItsTimeAndStaysOnTheScreen)
{
    // Each row gets a session of its own, so messages, timers and queued replies of one row can't
    // reach the next.
    for (const Row& row : failure_rows()) {
        SCOPED_TRACE(std::string(row.flow.name) + ", " + row.outcome);
        Session session;
        for (auto& [endpoint, body] : row.flow.before)
            session.service.queue(endpoint, ok(body));
        session.service.queue(row.flow.endpoint, row.reply);
        // Looks at both labels twice: three frames after the steps, then 3.2 seconds later. The
        // second look is what tells a message that clears itself from one that stays.
        session.run(start_of(row.flow) + row.flow.steps
            + "frames 3\ndump @Login.MessageText\ndump @Login.LoginError\nwait 3.2\ndump @Login.MessageText\ndump "
              "@Login.LoginError\n");

        EXPECT_FALSE(session.reached("Lobby"));
        auto message = session.texts_of("/MessageText");
        auto error = session.texts_of("/LoginError");
        // Index 0 is the look right after the reply, index 1 the one after the wait. These checks
        // must stop the test, as the lines below index both.
        ASSERT_EQ(message.size(), 2u);
        ASSERT_EQ(error.size(), 2u);
        // The label that the row does not name is expected to be empty. For the token flow with
        // status 0, shown_message is "" and shown_error is "Token is invalid. Please log in
        // again."
        std::string shown_message = row.label && std::string(row.label) == "MessageText" ? row.text : "";
        std::string shown_error = row.label && std::string(row.label) == "LoginError" ? row.text : "";
        // Flows without an earlier request have both labels checked. After an earlier OTP request
        // only the named label is compared, so a row with a null label would check no text here.
        if (row.flow.before.empty()) {
            EXPECT_EQ(message[0], shown_message);
            EXPECT_EQ(error[0], shown_error);
        } else if (row.label) {
            EXPECT_EQ(std::string(row.label) == "MessageText" ? message[0] : error[0], row.text);
        }
        // A lasting message must still be there and the other label still empty: after a lost
        // connection at password sign-in, MessageText keeps the network text and LoginError stays
        // "".
        if (row.lasts == Lasts::stays) {
            EXPECT_EQ(message[1], shown_message);
            EXPECT_EQ(error[1], shown_error);
        } else if (row.lasts == Lasts::cleared) {
            EXPECT_EQ(message[1], "");
            EXPECT_EQ(error[1], "");
        }
    }
}

// Covers the flows whose good reply signs the user in. The two OTP requests and the reset are left
// out, since their success does not open the lobby.
TEST(LoginSuccess, EveryWayInStoresTheWholeProfileAndOpensTheLobby)
{
    for (const Flow* flow : { &token, &password, &register_submit, &register_password, &guest }) {
        SCOPED_TRACE(flow->name);
        Session session;
        for (auto& [endpoint, body] : flow->before)
            session.service.queue(endpoint, ok(body));
        // The same profile answers every flow, so one table of expected preferences fits all five.
        session.service.queue(flow->endpoint, ok(profile));
        session.run(start_of(*flow) + flow->steps + "frames 3\nprefs\nstate\n");

        ASSERT_TRUE(session.reached("Lobby"));
        // Keyed by preference name; if a name is listed more than once, the last line wins.
        std::map<std::string, nlohmann::json> prefs;
        for (auto& line : session.lines_of("pref"))
            prefs[line["key"]] = line["value"];
        // The JSON type counts as well as the value: friends arrives as 3 and must be stored as
        // "3", while Depostielimit must remain the number 100. Preferences outside this table are
        // not checked.
        const std::map<std::string, nlohmann::json> stored = {
            { "Token", "tok-4242" },
            { "whatapp", "919876500000" },
            { "adminmobile", "919876500001" },
            { "telegram", "@matka" },
            { "NewProfileImage", "a.png" },
            { "UserName", "Asha" },
            { "Userid", "7" },
            { "promocode", "P1" },
            { "friends", "3" },
            { "Depostielimit", 100 },
            { "withlimit", 500 },
            { "upiid", "a@upi" },
            { "withdrawal_rules", "10 AM to 6 PM" },
            { "holderupi", "Asha U" },
            { "account", "123456" },
            { "holderbank", "Asha B" },
            { "ifsccode", "SBIN01" },
            { "bankname", "SBI" },
            { "mobile", "9876543210" },
        };
        // A preference that was not stored reads as JSON null here, so it fails the comparison and
        // is reported under its key.
        for (auto& [key, value] : stored)
            EXPECT_EQ(prefs[key], value) << key;
        // The amounts are expected in the client's state under other names than in the reply:
        // wallet becomes depositWallet and winamoiunt becomes winWallet.
        auto state = session.lines_of("state").back();
        EXPECT_EQ(state["Wallet"]["depositWallet"], 1250.5);
        EXPECT_EQ(state["Wallet"]["winWallet"], 99.5);
        EXPECT_EQ(state["Wallet"]["UnclearWallet"], 10);
    }
}

// Compares vectors of name and value pairs, so a missing, extra, renamed or reordered field fails
// as much as a wrong value.
TEST(LoginRequests, FormsCarryTheirFieldsInOrder)
{
    struct Case {
        const Flow& flow;
        std::vector<std::pair<std::string, std::string>> form;
    };
    // A promo code left blank is still sent, as an empty field. The field tokenver carries the
    // mobile number at password sign-in but the OTP handle at the registration submit, so the name
    // alone does not tell what it holds.
    const std::vector<Case> cases = {
        { token, { { "token", "tok-1" } } },
        { password, { { "tokenver", "9876543210" }, { "password", "pass123" } } },
        { register_otp, { { "usermobile", "9876543210" }, { "promocode", "" }, { "password", "regpass9" } } },
        { register_submit, { { "otpver", "7319" }, { "tokenver", "otp-handle" } } },
        { register_password, { { "mobile", "9876543210" }, { "password", "regpass9" }, { "promocode", "" } } },
        { reset_otp, { { "Forgetmobile", "9876543210" } } },
        { reset, { { "Forgetmobile", "9876543210" }, { "Forgetotp", "5821" }, { "newpassword", "newpw77" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flow.name);
        Session session;
        for (auto& [endpoint, body] : c.flow.before)
            session.service.queue(endpoint, ok(body));
        // A refusal is enough as an answer, because only the outgoing request is examined.
        session.service.queue(c.flow.endpoint, ok(refusal));
        session.run(start_of(c.flow) + c.flow.steps + "frames 3\n");
        ASSERT_FALSE(session.service.requests().empty());
        // Takes the last request, since the two-step flows have already sent their OTP request by
        // then.
        const auto& sent = session.service.requests().back();
        EXPECT_EQ(sent.url, std::string("https://service.test/api/") + c.flow.endpoint);
        std::vector<std::pair<std::string, std::string>> form;
        for (auto& field : sent.form)
            form.emplace_back(field.name, field.value);
        EXPECT_EQ(form, c.form);
    }
    // Guest play stands apart from the table because it must be a GET with no form at all, and the
    // only request of its session.
    Session guest_session;
    guest_session.service.queue("playasguestlogin.php", ok(refusal));
    guest_session.run(start_of(guest) + guest.steps + "frames 3\n");
    ASSERT_EQ(guest_session.service.requests().size(), 1u);
    EXPECT_EQ(guest_session.service.requests()[0].method, platform::net::Method::get);
    EXPECT_TRUE(guest_session.service.requests()[0].form.empty());
}

// No replies are queued, because none of these inputs may lead to a request.
TEST(LoginInputChecks, RefuseWithoutSending)
{
    struct Case {
        const char* what;
        std::string steps;
        const char* message;
    };
    // The mobile numbers of 9 and 11 digits lie on either side of the accepted 10. The
    // registration cases leave the password blank and still expect the message about the mobile
    // number.
    const std::vector<Case> cases = {
        { "9-digit mobile at sign-in",
            "set @Login.UsermobileLogin 987654321\nset @Login.PasswordLogin pass\ntap-op Login.LoginWithPassword\n",
            "Mobile Invalid" },
        { "11-digit mobile at sign-in",
            "set @Login.UsermobileLogin 98765432101\nset @Login.PasswordLogin pass\ntap-op Login.LoginWithPassword\n",
            "Mobile Invalid" },
        { "2-character password",
            "set @Login.UsermobileLogin 9876543210\nset @Login.PasswordLogin pa\ntap-op Login.LoginWithPassword\n",
            "Password Invalid" },
        { "9-digit mobile at registration",
            "tap OpenRegister\nset @Login.UsermobileReg 987654321\ntap-op Login.RegsiterOtpSend\n",
            "Mobile Number Is Empty" },
        { "11-digit mobile, password registration",
            "tap OpenRegister\nset @Login.UsermobileReg 98765432101\ntap-op Login.RegisterPass\n",
            "Mobile Number Is Empty" },
        { "9-digit mobile at reset", "tap OpenForget\nset @Login.Forgetmobile 987654321\ntap-op Login.Forgetpassword\n",
            "mobile number not fill" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session session;
        // The first look must find the message and the second, 3.1 seconds later, an empty label,
        // so the check also covers that the message goes away.
        session.run("wait 3.1\n" + c.steps + "frames 2\ndump @Login.MessageText\nwait 3.1\ndump @Login.MessageText\n");
        EXPECT_TRUE(session.service.requests().empty());
        EXPECT_EQ(session.texts_of("/MessageText"), (std::vector<std::string> { c.message, "" }));
    }
}

TEST(LoginInputChecks, ResetNeedsAFourCharacterOtpAndThreeCharacterPassword)
{
    struct Case {
        const char* otp;
        const char* password;
        bool sent;
    };
    // The cases sit at the edges: OTPs of 3 and 5 characters are refused around the accepted 4,
    // and a password of 2 characters is refused where 3 is enough.
    for (const Case& c : { Case { "123", "newpw", false }, Case { "12345", "newpw", false },
             Case { "1234", "ab", false }, Case { "1234", "abc", true } }) {
        SCOPED_TRACE(std::string(c.otp) + " / " + c.password);
        Session session;
        session.service.queue("forgetmobile.php", ok(otp_sent));
        // Queued for every case, even those that must not send the reset, so that the request
        // count alone decides whether it went out.
        session.service.queue("forgetotp.php", ok(refusal));
        session.run(
            "wait 3.1\ntap OpenForget\nset @Login.Forgetmobile 9876543210\ntap-op Login.Forgetpassword\nframes 2\n"
            "set @Login.ForgetOtp "
            + std::string(c.otp) + "\nset @Login.ForgetPassword " + c.password
            + "\ntap-op Login.ForGetOpt\nframes 3\ndump @Login.MessageText\n");
        // The OTP request always counts as one; a reset that passes the input check makes it two.
        EXPECT_EQ(session.service.requests().size(), c.sent ? 2u : 1u);
        // "Refused here" can only come from the queued reply, so it shows that the reset was
        // answered and not stopped by the input check.
        EXPECT_EQ(session.texts_of("/MessageText").back(), c.sent ? "Refused here" : "Please input New Password & Opt");
    }
}

TEST(LoginLog, NoLineCarriesATokenPasswordOrOtp)
{
    // Holds both what the user types and what the service returns, as either could end up in a log
    // line.
    const std::vector<std::string> secrets
        = { "tok-4242", "tok-1", "pass123", "regpass9", "7319", "5821", "newpw77", "otp-handle" };
    // A refusal that still carries a token and an OTP handle, to cover log lines written on the
    // refusal path as well.
    const std::string refusal_with_secrets
        = R"([{"status":0,"vertoken":"tok-4242","TokenOpt":"otp-handle","message":"no"}])";
    for (const Flow* flow :
        { &token, &password, &register_otp, &register_submit, &register_password, &reset_otp, &reset, &guest }) {
        // Every flow gets every body, also ones it would not normally receive: 8 flows with 3
        // bodies make 24 sessions.
        for (const std::string& body : { profile, refusal_with_secrets, std::string(otp_sent) }) {
            SCOPED_TRACE(std::string(flow->name) + ": " + body.substr(0, 40));
            Session session;
            for (auto& [endpoint, before] : flow->before)
                session.service.queue(endpoint, ok(before));
            session.service.queue(flow->endpoint, ok(body));
            session.run(start_of(*flow) + flow->steps + "frames 3\n");
            // Searches for each secret anywhere in the text, so one embedded in a longer line,
            // such as a logged reply body, is found too.
            for (auto& line : session.lines_of("log"))
                for (auto& secret : secrets)
                    EXPECT_EQ(line["text"].get<std::string>().find(secret), std::string::npos) << line["text"];
        }
    }
}

TEST(LoginCountdown, CountsDownFromThirtyThenDropsTheCover)
{
    Session session;
    session.service.queue("register.php", ok(otp_sent));
    // One frame after the request the label must already show the full 30 seconds.
    std::string script = start_of(register_otp) + register_otp.steps + "frames 1\ndump @Login.MessageText\n";
    // Twenty-nine waits bring the label from 30 down to 1. The cover is then looked at while 1 is
    // showing and again a second later, when the countdown is over.
    for (int second = 1; second <= 29; ++second)
        script += "wait 1\ndump @Login.MessageText\n";
    script += "dump @Login.RegisterOtpLock\nwait 1\ndump @Login.MessageText\ndump @Login.RegisterOtpLock\ndump "
              "@Login.RegisterOtpLockBtn\n";
    session.run(script);

    std::vector<std::string> expected;
    // Yields 30 texts from "Resend OTP (30)" to "Resend OTP (1)". With the empty text at the end
    // that makes 31, one for each look in the script.
    for (int remaining = 30; remaining >= 1; --remaining)
        expected.push_back("Resend OTP (" + std::to_string(remaining) + ")");
    expected.push_back("");
    EXPECT_EQ(session.texts_of("/MessageText"), expected);
    auto cover = session.dumps_of("/RegisterOtpLock");
    ASSERT_EQ(cover.size(), 2u);
    EXPECT_TRUE(cover[0]["shown"]);
    EXPECT_FALSE(cover[1]["shown"]);
    EXPECT_TRUE(session.dumps_of("/RegisterOtpLockBtn").back()["shown"]);
}

TEST(LoginCountdown, ResetStopsARunningCountdownAtItsNextTick)
{
    Session session;
    session.service.queue("forgetmobile.php", ok(otp_sent));
    session.service.queue("forgetotp.php", ok(R"([{"status":1,"message":"Password changed"}])"));
    // The reset succeeds while the countdown of its own OTP request is still running. One second
    // later the label must be empty; a countdown still going would have written a "Resend OTP"
    // text there.
    session.run(start_of(reset) + reset.steps
        + "frames 3\ndump @Login.MessageText\ndump @Login.ForgetPacel\n"
          "wait 1\ndump @Login.MessageText\ndump @Login.ForSendBtn\n");
    auto texts = session.texts_of("/MessageText");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Password changed");
    EXPECT_EQ(texts[1], "");
    EXPECT_FALSE(session.dumps_of("/ForgetPacel").back()["active"]);
    EXPECT_FALSE(session.dumps_of("/ForSendBtn").back()["shown"]);
    EXPECT_FALSE(session.reached("Lobby"));
}

TEST(LoginCountdown, AResetWithNoCountdownRunningEndsTheNextOneAtOnce)
{
    Session session;
    session.service.queue("forgetmobile.php", ok(otp_sent));
    session.service.queue("forgetotp.php", ok(R"([{"status":1,"message":"Password changed"}])"));
    session.service.queue("register.php", ok(otp_sent));
    // The wait of 31 seconds outlasts the 30-second countdown, so the reset succeeds with none
    // running. The registration steps then follow in the same session, without start_of, because
    // the stop left by the reset has to survive until that next countdown.
    session.run("wait 3.1\ntap OpenForget\nset @Login.Forgetmobile 9876543210\ntap-op Login.Forgetpassword\nwait 31\n"
                "set @Login.ForgetOtp 1234\nset @Login.ForgetPassword newpw\ntap-op Login.ForGetOpt\nframes 3\n"
        + register_otp.steps + "frames 3\ndump @Login.RegisterOtpLock\ndump @Login.RegisterOtpLockBtn\n");
    // Three frames after the OTP request the cover is already gone and the button is back, instead
    // of after 30 seconds.
    EXPECT_FALSE(session.dumps_of("/RegisterOtpLock").back()["active"]);
    EXPECT_TRUE(session.dumps_of("/RegisterOtpLockBtn").back()["active"]);
}

// A reset that succeeds hides its panel and brings back the sign-in panel it was opened from; a refused one stays.
TEST(LoginReset, SuccessReturnsToTheSignInPanel)
{
    struct Case {
        const char* reply;
        bool signin_shown;
    };
    // The flag is the expected state of the sign-in panel right after the reply. The reset panel
    // must be in the opposite state, and only a success lets two back presses end the client.
    const Case cases[] = {
        { R"([{"status":1,"message":"Password changed"}])", true },
        { R"([{"status":0,"message":"Wrong OTP"}])", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        Session session;
        session.service.queue("forgetmobile.php", ok(otp_sent));
        session.service.queue("forgetotp.php", ok(c.reply));
        session.run(start_of(reset) + reset.steps
            + "frames 3\ndump @Login.LoginPanel\ndump @Login.ForgetPacel\nback\nback\n"
              "dump @Login.LoginPanel\n");
        // The script looks at the panel twice, but after a success the client quits before the
        // second look. So only one entry is required here, and two only after a refusal.
        auto signin = session.dumps_of("/LoginPanel");
        ASSERT_FALSE(signin.empty());
        EXPECT_EQ(signin[0]["shown"], c.signin_shown);
        EXPECT_NE(session.dumps_of("/ForgetPacel").back()["shown"], c.signin_shown);
        // The reset panel is off the back key's stack after a success: from the sign-in panel the back key, pressed
        // twice, ends the client. After a refusal it walks back to the sign-in panel.
        EXPECT_EQ(session.logged("info", "No more panels to go back to, quitting application."), c.signin_shown);
        if (!c.signin_shown) {
            ASSERT_EQ(signin.size(), 2u);
            EXPECT_TRUE(signin[1]["shown"]);
        }
    }
}

}
}
