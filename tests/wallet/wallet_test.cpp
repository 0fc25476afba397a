// The process-wide balances: the order in which a stake is taken, the total, the pool and the stored
// "AmountToDeduct".
#include "tests/support/Rupees.h"
#include "tests/support/TestApp.h"
#include "wallet/Wallet.h"

#include <gtest/gtest.h>

namespace {

using test_support::rupees;

// Amounts as text, so that rupees() gets the exact decimals.
struct Balances {
    const char *deposit, *win, *unclear;
};

TEST(WalletDeductAmount, SpendsDepositThenWinningsThenUnclearOrNothing)
{
    struct Case {
        const char* what;
        Balances before;
        const char* amount;
        Balances after;
    };
    // Taking 90 from 30, 50 and 20 uses up the deposit (60 left to take), then the winnings (10
    // left), and leaves 10 unclear. A deposit of -10 adds to what is owed: 20 becomes 30, and the
    // winnings fall from 50 to 20. In the last row the deposit leaves 0.01 to take from 0.99; a
    // float has no paise at that size.
    const std::vector<Case> cases = {
        { "less than the deposit", { "100", "50", "20" }, "40", { "60", "50", "20" } },
        { "exactly the deposit: step two with nothing left over", { "100", "50", "20" }, "100", { "0", "50", "20" } },
        { "into the winnings", { "30", "50", "20" }, "60", { "0", "20", "20" } },
        { "into the unclear wallet", { "30", "50", "20" }, "90", { "0", "0", "10" } },
        { "everything", { "30", "50", "20" }, "100", { "0", "0", "0" } },
        { "more than all three hold", { "30", "50", "20" }, "100.5", { "30", "50", "20" } },
        { "negative balances are taken as they are", { "-10", "50", "0" }, "20", { "0", "20", "0" } },
        { "to the paisa", { "16777216.01", "0.99", "0" }, "16777216.02", { "0", "0.98", "0" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Wallet::depositWallet = rupees(c.before.deposit);
        Wallet::winWallet = rupees(c.before.win);
        Wallet::UnclearWallet = rupees(c.before.unclear);
        // Enough to cover the 0.5 that the 100.5 row lacks, so that row also shows the pool is not
        // drawn on.
        Wallet::pool = rupees(7);
        Wallet::DeductAmount(rupees(c.amount));
        EXPECT_EQ(Wallet::depositWallet, rupees(c.after.deposit));
        EXPECT_EQ(Wallet::winWallet, rupees(c.after.win));
        EXPECT_EQ(Wallet::UnclearWallet, rupees(c.after.unclear));
        EXPECT_EQ(Wallet::pool, rupees(7)); // the pool never pays
    }
}

TEST(WalletTotal, IsDepositAndWinningsOnly)
{
    Wallet::SetDepositWallet(rupees("1250.5"));
    Wallet::SetWinWallet(rupees("99.5"));
    Wallet::SetUnclearWallet(rupees(10));
    Wallet::SetPool(rupees(3));
    // 1250.5 + 99.5; the unclear 10 and the pool's 3 are left out.
    EXPECT_EQ(Wallet::GetTotalWallet(), rupees(1350));
    // The pool has no floor at zero: 3 - 5 gives -2.
    Wallet::DeductFromPool(rupees(5));
    EXPECT_EQ(Wallet::GetPool(), rupees(-2));
}

TEST(WalletAmountToDeduct, AddsToAndTakesFromTheStoredValue)
{
    test_support::TestApp app;
    // Nothing is stored yet, so the first addition counts from 0.
    Wallet::AddATD(rupees("12.5"));
    EXPECT_EQ(app.store->get_float("AmountToDeduct"), 12.5f) << "kept as a float entry";
    Wallet::DeductATD(rupees(20));
    // 12.5 - 20: the stored value may go below zero.
    EXPECT_EQ(app.store->get_amount("AmountToDeduct"), rupees("-7.5"));
    // Starts from the -7.5 above, hence 999992.49.
    Wallet::AddATD(rupees("999999.99"));
    EXPECT_EQ(app.store->get_amount("AmountToDeduct"), rupees("999992.49")) << "to the paisa, which no float holds";
}

}
