// The refresh control and the age of the balances: a failed refresh marks the chip with the time the balances
// were last confirmed, a later successful one clears the mark.
#include "tests/wallet/MoneyLobby.h"

namespace wallet_test {
namespace {

using test_support::no_connection;
using test_support::status;

// Drives the refresh control through a good, a failed and another good refresh for each kind of
// failure, and watches the age label. The three steps share one lobby and one clock, so the
// label's text depends on what the earlier steps left behind. Each tap has its own queued reply,
// as the fixture sets no default for this endpoint.
class RefreshAge : public MoneyLobby { };

TEST_F(RefreshAge, AFailedRefreshKeepsTheTimeOfTheLastGoodOne)
{
    const auto at = [](int hour, int minute) {
        using namespace std::chrono;
        return local_days { year { 2026 } / December / 22 } + hours { hour } + minutes { minute };
    };
    const std::string accepted = R"([{"status":1,"wallet":100,"winamoiunt":20,"UnclearWallet":5}])";
    struct Case {
        const char* what;
        platform::net::HttpOutcome outcome;
    };
    const Case failures[] = {
        { "no connection", no_connection() },
        { "status 500", status(500) },
        { "not JSON", ok("<html>") },
        { "refused", ok(R"([{"status":0,"message":"Try later"}])") },
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.what);
        // Each case turns the clock back and reloads the lobby, since the same client serves all
        // four.
        t.clock.set_local(at(20, 30));
        load();
        t.clock.set_local(at(20, 41));
        t.http.queue("livewallet.php", ok(accepted));
        ASSERT_TRUE(tap("LiveWallet.RotateImage"));
        t.advance(9);
        EXPECT_FALSE(field("UserDataManager.BalanceAsOf").active());

        // The failure comes at 20:55, so a label reading 20:41 proves that it shows the last good
        // refresh and not the latest attempt.
        t.clock.set_local(at(20, 55));
        t.http.queue("livewallet.php", c.outcome);
        ASSERT_TRUE(tap("LiveWallet.RotateImage"));
        t.advance(9);
        EXPECT_TRUE(field("UserDataManager.BalanceAsOf").active());
        EXPECT_EQ(field("UserDataManager.BalanceAsOf").text(), "Not refreshed · as of 20:41");

        t.http.queue("livewallet.php", ok(accepted));
        ASSERT_TRUE(tap("LiveWallet.RotateImage"));
        t.advance(1);
        EXPECT_FALSE(field("UserDataManager.BalanceAsOf").active()) << "cleared by the next good refresh";
    }
}

}
}
