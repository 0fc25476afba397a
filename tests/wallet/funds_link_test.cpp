// The client's own address matka://funds, where the payment page's "Back to the app" leads: it brings the player
// to the funds sheet, with the balances fetched again, once the lobby is there.
#include "tests/support/Rupees.h"
#include "tests/wallet/MoneyLobby.h"
#include "wallet/FundsLink.h"

namespace wallet_test {
namespace {

class FundsLink : public MoneyLobby { };

TEST_F(FundsLink, BringsThePlayerFromTheDepositSheetToTheFundsSheetRefreshed)
{
    t.http.set_default("livewallet.php", ok(R"([{"status":1,"wallet":750,"WinAmount":0,"UnclearWallet":0}])"));
    load();
    // The player paid from the deposit sheet, which still shows over the funds sheet.
    t.node("FundPanel").set_active(true);
    t.node("DepositPanel").set_active(true);
    EXPECT_TRUE(wallet::open_app_link(t.app.screen(), "matka://funds"));
    t.advance(0.1);
    EXPECT_TRUE(t.node("FundPanel").shown());
    EXPECT_FALSE(t.node("DepositPanel").shown());
    EXPECT_EQ(sent("livewallet.php").size(), 1u);
    t.advance(2.5);
    EXPECT_EQ(Wallet::depositWallet, test_support::rupees(750)) << "the balance the service now holds";
}

TEST_F(FundsLink, WaitsForTheLobbyAndPassesOverAddressesItDoesNotKnow)
{
    t.load("Login");
    EXPECT_FALSE(wallet::open_app_link(t.app.screen(), "matka://funds")) << "not signed in yet: it waits";
    load();
    EXPECT_TRUE(wallet::open_app_link(t.app.screen(), "matka://elsewhere"));
    EXPECT_FALSE(t.node("FundPanel").shown());
    EXPECT_TRUE(sent("livewallet.php").empty());
    EXPECT_TRUE(logged_containing("The client has no place at matka://elsewhere"));
}

}
}
