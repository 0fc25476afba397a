// The age of the balances: a failed balance refresh marks the chip with the time the balances were last
// confirmed; balances the service sends later clear the mark.
#include "markets/ManageBettingPanel.h"
#include "service/Extras.h"
#include "signin/StoreProfile.h"
#include "tests/support/DriverSession.h"
#include "tests/support/LobbyFixture.h"
#include "tests/support/Rupees.h"
#include "wallet/Wallet.h"

#include <gtest/gtest.h>

namespace test_support {
namespace {

// Checks the label that tells how old the shown balances are. The first tests run a driver script
// against queued replies, setting the clock before the step that confirms the balances, then
// letting a refresh fail and dumping BalanceAsOf. The last test works on the lobby directly and
// places a bet between two failed refreshes. Distinct clock times for confirmation and failure
// show which of the two the label names.
const std::string signed_in = R"([{"status":1,"vertoken":"tok-9","wallet":10,"winamoiunt":0,"UnclearWallet":0}])";
const std::string balances = R"([{"status":1,"wallet":10,"WinAmount":0,"UnclearWallet":0}])";

TEST(BalanceAge, AFailedRefreshSaysSinceWhenTheBalancesStand)
{
    struct Case {
        const char* name;
        platform::net::HttpOutcome reply;
        bool shown; // the setting
        const char* text;
    };
    // Each kind of failure gives the same text, which names the sign-in's minute: the seconds of
    // 20:41:30 are dropped, and the 2.1 seconds waited do not reach 20:42. A good refresh leaves
    // the label empty and inactive.
    const Case cases[] = {
        { "no connection", no_connection(), true, "Not refreshed · as of 20:41" },
        { "HTTP 500", status(500), true, "Not refreshed · as of 20:41" },
        { "HTTP 204", status(204), true, "Not refreshed · as of 20:41" },
        { "undecodable reply", ok("<html>"), true, "Not refreshed · as of 20:41" },
        { "refreshed", ok(balances), false, "" },
    };
    for (const Case& c : cases) {
        Session session;
        session.service.queue("validatetoken.php", ok(signed_in));
        session.service.queue("livewalletdata.php", c.reply);
        // The stored token leads the start-up through validatetoken.php into the lobby, whose own
        // refresh then takes the reply under test.
        session.run("pref-set Token string tok-9\nclock 2026-12-22 20:41:30\nwait 2.1\nframes 2\ndump "
                    "@UserDataManager.BalanceAsOf\n");
        auto dumped = session.dumps_of("/BalanceAsOf");
        ASSERT_EQ(dumped.size(), 1U) << c.name;
        EXPECT_EQ(dumped[0]["text"], c.text) << c.name;
        EXPECT_EQ(dumped[0]["active"], c.shown) << c.name;
    }
}

// The time stays with the balances, not with the lobby: a lobby opened again whose first refresh fails names the
// time the balances were last sent, by whichever way they came.
TEST(BalanceAge, ALobbyOpenedAgainNamesTheTimeTheBalancesCame)
{
    struct Case {
        const char* way;
        platform::net::HttpOutcome first_refresh; // of the lobby the way in opens
        const char* script;                       // confirms the balances at 20:30, leaving the lobby open
    };
    // In the first and third rows the lobby's own refresh fails, so 20:30 can come only from the
    // sign-in or from the tapped control, which asks livewallet.php. In the second row that
    // refresh itself confirms the balances.
    const Case cases[] = {
        { "sign-in", no_connection(), "wait 2.1\nframes 2\n" },
        { "the home's refresh", ok(balances), "load Lobby\nframes 2\n" },
        { "the refresh control", no_connection(), "load Lobby\nframes 2\ntap-op LiveWallet.RotateImage\nframes 2\n" },
    };
    for (const Case& c : cases) {
        Session session;
        session.service.queue("validatetoken.php", ok(signed_in));
        session.service.queue("livewalletdata.php", c.first_refresh);
        session.service.queue("livewallet.php", ok(R"([{"status":1,"wallet":10,"winamoiunt":0,"UnclearWallet":0}])"));
        // Replies to one address are taken in order, so this failure meets the second lobby's
        // refresh.
        session.service.queue("livewalletdata.php", no_connection());
        // The clock moves on before the second load; a label that took the time of the failure
        // would read 20:55.
        session.run(std::string("pref-set Token string tok-9\nclock 2026-12-22 20:30:00\n") + c.script
            + "clock 2026-12-22 20:55:00\nload Lobby\nframes 2\ndump @UserDataManager.BalanceAsOf\n");
        EXPECT_TRUE(session.lines_of("error").empty()) << c.way;
        EXPECT_EQ(session.node("/BalanceAsOf")["text"], "Not refreshed · as of 20:30") << c.way;
    }
}

TEST(BalanceAge, TurnedOffNothingShows)
{
    // The setting is global, so it is changed before the session starts.
    service::extras.balance_age = false;
    Session session;
    session.service.queue("livewalletdata.php", no_connection());
    session.run("pref-set Token string tok-9\nload Lobby\nframes 2\ndump @UserDataManager.BalanceAsOf\n");
    // Restored before the assertions, because a failed ASSERT returns from the test and would
    // leave the setting off for the tests that follow.
    service::extras = {};
    auto dumped = session.dumps_of("/BalanceAsOf");
    ASSERT_EQ(dumped.size(), 1U);
    EXPECT_EQ(dumped[0]["active"], false);
}

class BalancesLater : public markets_test::Lobby { };

TEST_F(BalancesLater, APlacedBetClearsTheMarkAndNamesItsTimeLater)
{
    // The time must be set before the profile is stored, since storing it stamps the balances with
    // the current time.
    clock.set_local(markets_test::at(20, 41));
    StoreProfile(AllResonseData {}); // the sign-in
    http.queue_failure("livewalletdata.php");
    load(R"([{"id": 1, "marketname": "KALYAN", "result": "", "opentime": "23:00", "closetime": "23:30"}])");
    frames(1);
    ASSERT_TRUE(node("BalanceAsOf").active());
    EXPECT_EQ(node("BalanceAsOf").text(), "Not refreshed · as of 20:41");

    // Gives the player 100 rupees to bet from; a stake of 10 then agrees with the 90 in the reply
    // below.
    Wallet::depositWallet = test_support::rupees(100);
    app.screen().find<ManageBettingPanel>()->getumber(1);
    frames(1);
    // The bet rows are looked up only after getumber and a frame have run, since the first child
    // must exist by then.
    node("BetInputcontainer").children().at(0)->find("BetAmount")->set_text("10");
    http.queue("betplace.php",
        R"([{"status": 1, "wallet": 90, "WinAmount": 0, "UnclearWallet": 0, "message": "Bet placed"}])");
    // Set before the tap so that the bet's reply confirms the balances at 20:50.
    clock.set_local(markets_test::at(20, 50));
    tap(node("SubmitGrid"));
    frames(2);
    EXPECT_FALSE(node("BalanceAsOf").active());

    clock.set_local(markets_test::at(21, 5));
    http.queue_failure("livewalletdata.php");
    load(R"([])");
    frames(1);
    // Three times are in play: 20:41 from the sign-in, 20:50 from the bet and 21:05 from this
    // failure. Only the bet's is right.
    EXPECT_EQ(node("BalanceAsOf").text(), "Not refreshed · as of 20:50");
}

}
}
