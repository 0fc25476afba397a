// The bet slip of the grid and of digit entry: the bets, the stake and the wallet left after it, by the same
// rule as the wallet check that decides whether a bet is sent.
#include "markets/GetNumber.h"
#include "markets/ManageBettingPanel.h"
#include "service/Extras.h"
#include "tests/support/LobbyFixture.h"
#include "tests/support/Rupees.h"
#include "wallet/Wallet.h"

namespace {

using markets_test::at;

const std::string one_market
    = R"([{"id": 1, "marketname": "KALYAN", "result": "", "opentime": "23:00", "closetime": "23:30"}])";

// Each test loads a lobby with one market, sets the wallet, opens a game type through getumber and
// compares the slip's text. The panels are looked up at each call, so after another load the
// helpers work on the screen now shown.
class BetSlip : public markets_test::Lobby {
protected:
    ManageBettingPanel& panel() { return *app.screen().find<ManageBettingPanel>(); }
    GetNumber& entry() { return *app.screen().find<GetNumber>(); }
    // Collects the amount fields in row order, so index k is the k-th row of the grid. Ask again
    // after the grid may have been rebuilt rather than keeping the pointers.
    std::vector<platform::Node*> amounts()
    {
        std::vector<platform::Node*> fields;
        for (auto& r : node("BetInputcontainer").children())
            fields.push_back(r->find("BetAmount"));
        return fields;
    }
};

TEST_F(BetSlip, GridSlipFollowsTheTypedAmountsAndTheWalletCheck)
{
    struct Case {
        test_support::Rupees deposit;
        test_support::Rupees winnings;
        std::vector<std::string> typed; // amounts of the first rows
        const char* slip;
    };
    // The stake is set against deposit plus winnings: 60.5 + 40 - 50 leaves 50.5, with "abc", 0,
    // -5 and the empty text not counted as bets. A stake equal to the wallet leaves ₹0 and is not
    // short. The last row needs exact paise: a 32-bit float near 987654 moves in steps of 0.0625
    // and could not hold .33.
    const Case cases[] = {
        { 100, 0, {}, "0 bets · ₹0 · ₹100 left" },
        { 100, 0, { "10", "20" }, "2 bets · ₹30 · ₹70 left" },
        { 60.5f, 40, { "50", "abc", "0", "-5", "" }, "1 bet · ₹50 · ₹50.5 left" },
        { 60, 40, { "100" }, "1 bet · ₹100 · ₹0 left" },
        { 60, 40, { "60", "50" }, "2 bets · ₹110 · <color=#FF0000>₹10 short</color>" },
        { 0.01, 0, { "1" }, "1 bet · ₹1 · <color=#FF0000>₹0.99 short</color>" },
        { 987654.33, 0, { "4" }, "1 bet · ₹4 · ₹987650.33 left" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slip);
        load(one_market);
        Wallet::depositWallet = c.deposit;
        Wallet::winWallet = c.winnings;
        panel().getumber(1);
        frames(1);
        for (std::size_t k = 0; k < c.typed.size(); ++k)
            amounts().at(k)->set_text(c.typed[k]);
        EXPECT_EQ(panel().BetSlip->text(), c.slip);

        // What the slip shows in red is what the wallet check refuses.
        const bool short_of_wallet = std::string(c.slip).find("#FF0000") != std::string::npos;
        // Drops the requests recorded so far, so the count below covers this tap alone and not the
        // bets of earlier cases.
        http.forget_sent();
        tap(node("SubmitGrid"));
        // The slip without bets is not red, yet nothing is sent for it either; that is why
        // betamount is checked as well.
        EXPECT_EQ(http.to("betplace.php").size(), !short_of_wallet && panel().betamount > 0 ? 1U : 0U);
        EXPECT_EQ(popup() == "user wallet not enough", short_of_wallet);
    }
}

TEST_F(BetSlip, DigitEntrySlipFollowsItsTotals)
{
    load(one_market);
    Wallet::depositWallet = test_support::rupees(45);
    panel().getumber(14);
    tap(node("toggle1"));
    node("inputFieldPoint").set_text("10");
    tap(node("myButton"));
    ASSERT_EQ(node("TotalBids").text(), "5");
    // The first toggle gives five digits at 10 points each: 50 against a wallet of 45.
    EXPECT_EQ(entry().BetSlip->text(), "5 bets · ₹50 · <color=#FF0000>₹5 short</color>");

    // Removing one number has to redo the slip at once: 4 x 10 = 40 now fits into 45, so the red
    // part goes away.
    entry().RemoveIndexArray(0);
    EXPECT_EQ(node("TotalPoint").text(), "40");
    EXPECT_EQ(entry().BetSlip->text(), "4 bets · ₹40 · ₹5 left");
}

TEST_F(BetSlip, GridSlipFollowsTheBalancesOfTheBetReply)
{
    load(one_market);
    Wallet::depositWallet = test_support::rupees(6600);
    panel().getumber(1);
    frames(1);
    amounts().at(0)->set_text("70");
    ASSERT_EQ(panel().BetSlip->text(), "1 bet · ₹70 · ₹6530 left");
    // The service took more than the stake the slip expected (a charge, or another bet of this player).
    http.queue(
        "betplace.php", R"([{"status":1,"wallet":6464,"WinAmount":0,"UnclearWallet":0,"message":"Bet placed"}])");
    tap(node("SubmitGrid"));
    frames(1);
    EXPECT_EQ(popup(), "Bet placed");
    // 6464 comes from the reply; a slip that merely subtracted its own stake would still say 6530.
    EXPECT_EQ(panel().BetSlip->text(), "0 bets · ₹0 · ₹6464 left") << "the new grid against the new balances";
}

TEST_F(BetSlip, TurnedOffTheSlipIsNotShown)
{
    service::extras.bet_slip = false;
    load(one_market);
    Wallet::depositWallet = test_support::rupees(100);
    panel().getumber(1);
    frames(1);
    amounts().at(0)->set_text("10");
    EXPECT_FALSE(panel().BetSlip->active());
    // The text stays empty although an amount was typed, so the slip is neither shown nor filled.
    EXPECT_EQ(panel().BetSlip->text(), "");
    EXPECT_FALSE(entry().BetSlip->active());
}

}
