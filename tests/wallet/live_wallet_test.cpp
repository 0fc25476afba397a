// The refresh control of the home's top bar: the 8-second lock, the spin, the balance request and the two
// reloads that follow it.
#include "tests/support/Rupees.h"
#include "tests/wallet/MoneyLobby.h"

namespace wallet_test {
namespace {

using test_support::after_seconds;
using test_support::no_connection;
using test_support::status;

class LiveWalletRefresh : public MoneyLobby {
protected:
    void SetUp() override { load(100, 20, 5); }
    std::size_t reloads(const std::string& endpoint) { return sent(endpoint).size(); }
    float rotation() { return field("LiveWallet.Image").rotation; }
};

TEST_F(LiveWalletRefresh, ReloadsFollowTwoAndFourSecondsLaterWhateverTheBalanceRequestDoes)
{
    struct Case {
        const char* what;
        platform::net::HttpOutcome outcome;
        test_support::Rupees deposit, winnings, unclear; // the balances afterwards
        const char* popup;                               // shown for 1 second
    };
    const std::vector<Case> cases = {
        { "accepted", ok(R"([{"status":1,"wallet":250.5,"winamoiunt":40,"UnclearWallet":0,"vertoken":"tok-1"}])"),
            250.5f, 40, 0, "" },
        { "refused", ok(R"([{"status":0,"wallet":9,"winamoiunt":9,"message":"Session expired"}])"), 100, 20, 5,
            "Session expired" },
        { "no connection", no_connection(), 100, 20, 5, "" },
        { "status 204", status(204), 100, 20, 5, "" },
        { "not JSON", ok("<html>"), 100, 20, 5, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(100, 20, 5);
        t.http.queue("livewallet.php", c.outcome);
        const std::size_t markets = reloads("market.php"), menus = reloads("getpanna.php");
        ASSERT_TRUE(tap("LiveWallet.RotateImage"));
        ASSERT_EQ(sent("livewallet.php").back().field("verToken"), "tok-1");
        t.frames(2);
        EXPECT_EQ(Wallet::depositWallet, c.deposit);
        EXPECT_EQ(Wallet::winWallet, c.winnings);
        EXPECT_EQ(Wallet::UnclearWallet, c.unclear);
        EXPECT_EQ(popup(), c.popup);
        if (std::string(c.what) == "accepted") {
            EXPECT_EQ(t.node("HomeMainWallet").text(), "250.5") << "the labels show it";
        }
        t.advance(1.2);
        EXPECT_EQ(popup(), "") << "a refusal shows for 1 second";
        EXPECT_EQ(reloads("market.php"), markets);
        t.advance(0.9);
        EXPECT_EQ(reloads("market.php"), markets + 1) << "the market list reloads 2 seconds after the tap";
        EXPECT_EQ(reloads("getpanna.php"), menus);
        t.advance(2.0);
        EXPECT_EQ(reloads("getpanna.php"), menus + 1) << "the game types reload 2 seconds later";
    }
    EXPECT_FALSE(logged_containing("tok-1")) << "the token never reaches the log";
}

TEST_F(LiveWalletRefresh, TapsWithinEightSecondsOfAnAcceptedOneDoNothing)
{
    t.http.set_default("livewallet.php", ok(R"([{"status":1,"wallet":100,"winamoiunt":20,"UnclearWallet":5}])"));
    ASSERT_TRUE(tap("LiveWallet.RotateImage"));
    t.advance(3);
    const float turned = rotation();
    const std::size_t markets = reloads("market.php");
    ASSERT_TRUE(tap("LiveWallet.RotateImage"));
    t.advance(4.9);
    EXPECT_EQ(sent("livewallet.php").size(), 1U);
    EXPECT_EQ(rotation(), turned) << "no spin";
    EXPECT_EQ(reloads("market.php"), markets) << "no reload";
    t.advance(0.2); // 8.1 seconds after the first tap
    ASSERT_TRUE(tap("LiveWallet.RotateImage"));
    t.advance(4.1);
    EXPECT_EQ(sent("livewallet.php").size(), 2U);
    EXPECT_GT(rotation(), turned);
    EXPECT_EQ(reloads("market.php"), markets + 1);
}

TEST_F(LiveWalletRefresh, SpinTurnsAtLeastFiveTimesWhateverTheFrameRate)
{
    // Frames of these lengths; the spin adds 1800 degrees a second and stops on the first frame at or past 1800,
    // unclamped: 0.7 s frames stop at 2520 degrees, one frame of 2 s turns 3600 degrees at once.
    struct Case {
        double frame;
        float rotation; // the whole turn when the spin has stopped
    };
    const Case cases[] = {
        { 0.25, 1800 },
        { 0.3, 2160 },
        { 0.7, 2520 },
        { 2.0, 3600 },
    };
    t.http.set_default("livewallet.php", no_connection());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        load();
        t.clock.advance(c.frame);
        t.app.frame(c.frame); // the frame before the tap sets the length of the first turn
        ASSERT_TRUE(tap("LiveWallet.RotateImage"));
        for (int k = 0; k < 200; ++k) {
            t.clock.advance(c.frame);
            t.app.frame(c.frame);
        }
        EXPECT_NEAR(rotation(), c.rotation, 0.01);
    }
    // At 60 frames a second the last step lands within one frame's turn past 1800 degrees.
    load();
    ASSERT_TRUE(tap("LiveWallet.RotateImage"));
    t.advance(2);
    EXPECT_GE(rotation(), 1800);
    EXPECT_LT(rotation(), 1800 + 31);
}

}
}
