// The age of the balances: a failed balance refresh marks the chip with the time the balances were last
// confirmed; balances the service sends later clear the mark.
#include "markets/ManageBettingPanel.h"
#include "service/Extras.h"
#include "tests/support/DriverSession.h"
#include "tests/support/LobbyFixture.h"
#include "tests/support/Rupees.h"
#include "wallet/Wallet.h"

#include <gtest/gtest.h>

namespace test_support {
namespace {

TEST(BalanceAge, AFailedRefreshSaysSinceWhenTheBalancesStand)
{
    struct Case {
        const char* name;
        platform::net::HttpOutcome reply;
        bool shown; // the setting
        const char* text;
    };
    const Case cases[] = {
        { "no connection", no_connection(), true, "Not refreshed · as of 20:41" },
        { "HTTP 500", status(500), true, "Not refreshed · as of 20:41" },
        { "HTTP 204", status(204), true, "Not refreshed · as of 20:41" },
        { "undecodable reply", ok("<html>"), true, "Not refreshed · as of 20:41" },
        { "refreshed", ok(R"([{"status":1,"wallet":10,"WinAmount":0,"UnclearWallet":0}])"), false, "" },
    };
    for (const Case& c : cases) {
        Session session;
        session.service.queue("livewalletdata.php", c.reply);
        session.run("pref-set Token string tok-9\nclock 2026-12-22 20:41:30\nload Lobby\nframes 2\ndump "
                    "@UserDataManager.BalanceAsOf\n");
        auto dumped = session.dumps_of("/BalanceAsOf");
        ASSERT_EQ(dumped.size(), 1U) << c.name;
        EXPECT_EQ(dumped[0]["text"], c.text) << c.name;
        EXPECT_EQ(dumped[0]["active"], c.shown) << c.name;
    }
}

TEST(BalanceAge, TurnedOffNothingShows)
{
    service::extras.balance_age = false;
    Session session;
    session.service.queue("livewalletdata.php", no_connection());
    session.run("pref-set Token string tok-9\nload Lobby\nframes 2\ndump @UserDataManager.BalanceAsOf\n");
    service::extras = {};
    auto dumped = session.dumps_of("/BalanceAsOf");
    ASSERT_EQ(dumped.size(), 1U);
    EXPECT_EQ(dumped[0]["active"], false);
}

class BalancesLater : public markets_test::Lobby { };

TEST_F(BalancesLater, APlacedBetClearsTheMark)
{
    clock.set_local(markets_test::at(20, 41));
    http.queue_failure("livewalletdata.php");
    load(R"([{"id": 1, "marketname": "KALYAN", "result": "", "opentime": "23:00", "closetime": "23:30"}])");
    frames(1);
    ASSERT_TRUE(node("BalanceAsOf").active());
    EXPECT_EQ(node("BalanceAsOf").text(), "Not refreshed · as of 20:41");

    Wallet::depositWallet = test_support::rupees("100");
    app.screen().find<ManageBettingPanel>()->getumber(1);
    frames(1);
    node("BetInputcontainer").children().at(0)->find("BetAmount")->set_text("10");
    http.queue("betplace.php",
        R"([{"status": 1, "wallet": 90, "WinAmount": 0, "UnclearWallet": 0, "message": "Bet placed"}])");
    tap(node("SubmitGrid"));
    frames(2);
    EXPECT_FALSE(node("BalanceAsOf").active());
}

}
}
