// The common road of every request routine, on the scripted transport: the URL and form it sends, the order of
// the tests on a reply, the path each reply takes, and the release of the request on every path.
#include "platform/log/Log.h"
#include "platform/store/PreferenceStore.h"
#include "platform/ui/Controller.h"
#include "service/ChangePassResponse.h"
#include "service/Decode.h"
#include "service/Service.h"
#include "tests/service/StatusRequest.h"
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using test_support::ok;
using test_support::ScriptedTransport;
using test_support::status;
using namespace service_test;

// Fixture for requests sent through a scripted transport: a test queues replies, starts routines
// in the scope, then moves time on by frames and looks at what the routines recorded. The scope is
// built from the scheduler of t, so t has to stay declared before it; members are destroyed in
// reverse order, which ends waiting routines while the app still exists.
class Requests : public testing::Test {
protected:
    test_support::TestApp t;
    platform::Scope scope { t.app.scheduler() };
    // Routines hold a reference to this list, and it gains one entry for each reply they act on.
    std::vector<Taken> taken;
};

TEST_F(Requests, EachReplyTakesItsPathAndTheRequestIsReleased)
{
    struct Case {
        const char* name;
        platform::net::HttpOutcome outcome;
        Path path;
        std::string message;
        std::string error_line; // an error log line the path writes, if any
    };
    const std::string html = "<!DOCTYPE html><html><body><h1>Service unavailable</h1></body></html>";
    // The expected path follows the order of tests in status_request. A 500 or 404 already fails
    // the transport test, while 201, 204 and 302 pass it and stop at the comparison with 200, even
    // with a body that would decode. After decoding, only status 1 is success: 2 is a refusal, and
    // so is the empty object, whose status stays 0.
    std::vector<Case> cases {
        { "status 1", ok(R"([{"status":1,"winamount":0,"message":"Password changed"}])"), Path::success,
            "Password changed", "" },
        { "other status", ok(R"([{"status":0,"message":"Old password is wrong"}])"), Path::refusal,
            "Old password is wrong", "" },
        { "status 2 is no success", ok(R"([{"status":2,"message":"later"}])"), Path::refusal, "later", "" },
        { "one empty object", ok("[{}]"), Path::refusal, "", "" },
        { "extra keys, a key in other case", ok(R"([{"Status":1,"status":0,"message":"m","extra":{"a":[1]}}])"),
            Path::refusal, "m", "" },
        { "empty array", ok("[]"), Path::decode_error, "", "Reply did not decode: the array is empty" },
        { "HTML with status 200", ok(html), Path::decode_error, "", "" },
        { "an object where an array belongs", ok(R"({"status":1,"message":"x"})"), Path::decode_error, "", "" },
        { "empty body with status 200", ok(""), Path::decode_error, "", "" },
        { "wrong type of a field", ok(R"([{"status":"1"}])"), Path::decode_error, "", "" },
        { "status 500 with a good body", status(500, R"([{"status":1}])"), Path::transport_failure, "", "" },
        { "status 404 page", status(404, html), Path::transport_failure, "", "" },
        { "status 204", status(204), Path::non_200, "", "" },
        { "status 201 with a good body", status(201, R"([{"status":1}])"), Path::non_200, "", "" },
        { "status 302", status(302), Path::non_200, "", "" },
        { "no connection", test_support::no_connection(), Path::transport_failure, "", "" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so entries and log lines of the case before would otherwise
        // be counted again.
        taken.clear();
        t.log.lines.clear();
        // The reply is queued before the routine starts, because the request goes out as soon as
        // it runs.
        t.http.queue("passwrodch.php", c.outcome);
        scope.start(status_request(taken));
        EXPECT_TRUE(taken.empty()) << "a reply arrives in a later frame, never inside the send";
        t.frames(1);
        ASSERT_EQ(taken.size(), 1u);
        // The paths are compared by name so that a failure prints words instead of numbers.
        EXPECT_STREQ(path_name(taken[0].path), path_name(c.path));
        EXPECT_EQ(taken[0].message, c.message);
        EXPECT_EQ(t.http.in_flight(), 0u);
        EXPECT_TRUE(t.http.all_released());
        EXPECT_EQ(scope.live_routines(), 0u);
        // The flag is compared in both directions: a decode error must leave such a line, and the
        // other paths must not, a refusal included.
        bool decode_logged = false;
        for (auto& line : t.log.lines)
            decode_logged
                |= line.level == platform::log::Level::error && line.text.starts_with("Reply did not decode: ");
        EXPECT_EQ(decode_logged, c.path == Path::decode_error);
        if (!c.error_line.empty()) {
            EXPECT_TRUE(t.logged(c.error_line));
        }
        // The reply is logged only once the status tests passed.
        bool reply_logged = t.logged("Response: " + c.outcome.body);
        bool reached_decode = c.path != Path::transport_failure && c.path != Path::non_200;
        EXPECT_EQ(reply_logged, reached_decode);
    }
}

TEST_F(Requests, UrlMethodAndFormFollowTheConvention)
{
    // The script name is appended directly to this address, so the address has to end with a
    // slash.
    service::AppUrl = "https://operator.example/api/";
    t.store->set_string("Token", "tok-7");
    scope.start(status_request(taken));
    // The lambda captures nothing, because a coroutine does not keep the captures of its lambda
    // alive; what it needs must come in as parameters, which are copied into its frame.
    auto get = [](std::vector<Taken>&) -> platform::Routine {
        auto request = service::get("playasguestlogin.php");
        auto reply = co_await request;
    };
    scope.start(get(taken));
    auto post_empty = [](std::vector<Taken>&) -> platform::Routine {
        auto request = service::post("market.php", {});
        auto reply = co_await request;
    };
    scope.start(post_empty(taken));

    // No frame has run yet: a routine runs up to its first wait when it is started, so the three
    // requests are already recorded in the order of their starts.
    auto& sent = t.http.requests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].method, platform::net::Method::post);
    EXPECT_EQ(sent[0].url, "https://operator.example/api/passwrodch.php");
    // The names are compared as a list, so the order of the fields counts as well as their
    // presence.
    EXPECT_EQ(sent[0].field_names(), (std::vector<std::string> { "verToken", "oldPass" }));
    EXPECT_EQ(sent[0].field("verToken"), "tok-7");
    EXPECT_EQ(sent[1].method, platform::net::Method::get);
    EXPECT_EQ(sent[1].url, "https://operator.example/api/playasguestlogin.php");
    EXPECT_TRUE(sent[1].form.empty());
    EXPECT_EQ(sent[2].method, platform::net::Method::post);
    EXPECT_TRUE(sent[2].form.empty());
    EXPECT_EQ(platform::net::encode_form(sent[2].form), "") << "an empty form is posted with an empty body";
}

TEST_F(Requests, TheTokenIsReadWhenTheFormIsBuilt)
{
    // No reply arrives between the three starts, so each form shows the token stored at the moment
    // it was built, and a later change must not alter a request already sent.
    scope.start(status_request(taken));
    t.store->set_string("Token", "issued-later");
    scope.start(status_request(taken));
    t.store->remove("Token");
    scope.start(status_request(taken));

    auto sent = t.http.requests_to("passwrodch.php");
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].field_names().front(), "verToken");
    EXPECT_EQ(sent[0].field("verToken"), "") << "no token stored: the field goes with an empty value";
    EXPECT_EQ(sent[1].field("verToken"), "issued-later");
    EXPECT_EQ(sent[2].field("verToken"), "");
}

// The log is the platform's, the secret fields the service's: a program that sends requests hides them from its
// first line on.
TEST_F(Requests, TheSecretFieldsOfRepliesNeverReachTheLog)
{
    platform::log::info(R"(Response: [{"status":1,"vertoken":"tok-9","TokenOpt":"otp-4","name":"Ravi"}])");
    EXPECT_TRUE(t.logged(R"(Response: [{"status":1,"vertoken":"<hidden>","TokenOpt":"<hidden>","name":"Ravi"}])"));
}

// A profile reply in the log shows the payout details masked.
TEST_F(Requests, TheLogShowsAccountNumbersAndUpiIdsMasked)
{
    platform::log::info(
        R"(Response: [{"status":1,"upiid":"ravi@okaxis","account":"123456789012","ifsccode":"SBIN0001234"}])");
    // Masking keeps the length and the last four characters: the 12 digits of the account become 8
    // stars and 9012, the 11 characters of the UPI id 7 stars and axis. The ifsccode is left
    // readable.
    EXPECT_TRUE(t.logged(
        R"(Response: [{"status":1,"upiid":"*******axis","account":"********9012","ifsccode":"SBIN0001234"}])"));
}

// The stored token and a password the player typed stay out of the log when a reply repeats them under another
// key, from the first request that carries them on, whether or not that request is the one answered.
TEST_F(Requests, TheSecretsARequestCarriesNeverReachTheLog)
{
    t.store->set_string("Token", "tok-5e1d8b");
    // The password is taken by value so that the coroutine holds its own copy while it waits.
    auto change = [](std::string old_password) -> platform::Routine {
        auto request = service::post("passwrodch.php",
            { { "verToken", service::stored_token() }, { "oldPass", old_password }, { "NewPass", "n3w-Pass" } });
        auto reply = co_await request;
        platform::log::info("Response: " + reply.body);
    };
    auto markets = []() -> platform::Routine {
        auto request = service::post("market.php", {});
        auto reply = co_await request;
        platform::log::info("Response: " + reply.body);
    };
    // The secrets stand in the middle of a message, under a key that is not itself secret, so
    // hiding them by key would miss them; they have to be found by their value.
    t.http.queue("passwrodch.php",
        ok(R"([{"status":0,"message":"Old password o1d-Pass is wrong for token tok-5e1d8b; n3w-Pass kept"}])"));
    // The market request carries no token, yet its reply repeats the one sent with the other
    // request and must be hidden too.
    t.http.queue("market.php", ok(R"([{"id":1,"name":"tok-5e1d8b"}])"));
    scope.start(change("o1d-Pass"));
    scope.start(markets());
    t.frames(1);

    EXPECT_TRUE(t.logged(R"(Response: [{"status":0,"message":"Old password <hidden> is wrong for token <hidden>; )"
                         R"(<hidden> kept"}])"));
    EXPECT_TRUE(t.logged(R"(Response: [{"id":1,"name":"<hidden>"}])"));
}

TEST_F(Requests, TwoQuickRequestsAreBothActedOnInTheOrderTheirRepliesArrive)
{
    // The replies are timed to arrive in the reverse order of sending: the first request waits
    // three frames, the second just 0.02 seconds.
    t.http.queue("passwrodch.php", ok(R"([{"status":1}])"), test_support::after_frames(3));
    t.http.queue("passwrodch.php", ok(R"([{"status":0}])"), test_support::after_seconds(0.02));
    // The label takes the place of the reply's message in the record, which shows which request
    // each entry belongs to.
    scope.start(status_request(taken, "first tap"));
    scope.start(status_request(taken, "second tap"));
    EXPECT_EQ(t.http.in_flight(), 2u);
    t.frames(3);
    // Both replies are acted on, and the later request does not cancel or replace the earlier one.
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].message, "second tap");
    EXPECT_EQ(taken[0].path, Path::refusal);
    EXPECT_EQ(taken[1].message, "first tap");
    EXPECT_EQ(taken[1].path, Path::success);
    EXPECT_TRUE(t.http.all_released());
}

TEST_F(Requests, ARoutineDestroyedWhileWaitingReleasesItsRequestAndNeverResumes)
{
    t.http.queue("passwrodch.php", ok(R"([{"status":1}])"), test_support::after_seconds(1));
    {
        // This scope ends at the closing brace, long before the reply is due after one second, and
        // takes the waiting routine with it.
        platform::Scope leaving(t.app.scheduler());
        leaving.start(status_request(taken));
        EXPECT_EQ(t.http.in_flight(), 1u);
    }
    EXPECT_EQ(t.http.in_flight(), 0u) << "released at once, not at the next pump";
    EXPECT_EQ(t.http.requests().at(0).state, ScriptedTransport::State::cancelled);
    // Two seconds go past the time of the reply, so a routine that was still alive would have
    // recorded it by now.
    t.advance(2);
    EXPECT_TRUE(taken.empty());
}

// A controller whose one routine waits for a reply; the screen test leaves the screen while it waits.
struct Waiter : platform::Controller {
    // The count is static because the controller goes away with its screen, and the test reads it
    // after that.
    static inline int resumed = 0;
    static void describe(platform::Describe<Waiter>&) { }
    // Starting the routine through the controller ties it to the controller's life, so leaving the
    // screen ends it.
    void set_up() override { start(wait_for_reply()); }
    platform::Routine wait_for_reply()
    {
        auto request = service::post("livewalletdata.php", { { "verToken", service::stored_token() } });
        auto reply = co_await request;
        // Reached only after the wait is over, so a routine destroyed while it waits leaves the
        // count alone.
        ++resumed;
    }
};
// The layouts below name the controller by this name, as text.
MATKA_CONTROLLER(Waiter);

TEST_F(Requests, LeavingTheScreenWhileARequestWaitsReleasesIt)
{
    // The count is shared by the whole program, so it is set back before it is compared.
    Waiter::resumed = 0;
    // A default reply serves both loads of the screen, where a queued one would be used up by the
    // first.
    t.http.set_default("livewalletdata.php", ok(R"([{"status":1}])"), test_support::after_frames(5));
    t.load_layout("Waiting", R"({"root": {"name": "Here", "controllers": ["Waiter"]}})");
    ASSERT_EQ(t.http.in_flight(), 1u);
    // Two of the five frames pass, so the request is still waiting when the next layout replaces
    // the screen.
    t.frames(2);
    t.load_layout("Elsewhere", R"({"root": {"name": "There"}})");
    EXPECT_EQ(t.http.in_flight(), 0u);
    // Ten frames are more than the three that were left, so a reply still on its way would have
    // arrived.
    t.frames(10);
    EXPECT_EQ(Waiter::resumed, 0);
    EXPECT_TRUE(t.http.all_released());

    // The counterpart of the case above: it proves that the count stayed at 0 because the screen
    // was left, not because the reply could not arrive.
    t.load_layout("Waiting", R"({"root": {"name": "Here", "controllers": ["Waiter"]}})");
    t.frames(5);
    EXPECT_EQ(Waiter::resumed, 1) << "the same routine on a screen that stays gets its reply";
}

}
