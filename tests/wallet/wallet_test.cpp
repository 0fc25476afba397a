// The process-wide balances: the order in which a stake is taken, the total, the pool and the stored
// "AmountToDeduct".
#include "tests/support/TestApp.h"
#include "wallet/Wallet.h"

#include <gtest/gtest.h>

namespace {

// Groups the three balances so that one expectation compares them all. The comparison is exact,
// which suits the amounts used here because a float holds them without rounding.
struct Balances {
    float deposit, win, unclear;
    bool operator==(const Balances&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Balances; a failure then prints the three amounts.
void PrintTo(const Balances& b, std::ostream* os)
{
    *os << "{" << b.deposit << ", " << b.win << ", " << b.unclear << "}";
}

// Taking 90 from { 30, 50, 20 } uses up 30 and 50, and the last 10 comes from the unclear 20. A
// stake of 100.5 exceeds the 100 held, so nothing at all is taken. A deposit of -10 adds to the
// need: 20 becomes 30, leaving 20 of the winnings.
TEST(WalletDeductAmount, SpendsDepositThenWinningsThenUnclearOrNothing)
{
    struct Case {
        const char* what;
        Balances before;
        float amount;
        Balances after;
    };
    const std::vector<Case> cases = {
        { "less than the deposit", { 100, 50, 20 }, 40, { 60, 50, 20 } },
        { "exactly the deposit: step two with nothing left over", { 100, 50, 20 }, 100, { 0, 50, 20 } },
        { "into the winnings", { 30, 50, 20 }, 60, { 0, 20, 20 } },
        { "into the unclear wallet", { 30, 50, 20 }, 90, { 0, 0, 10 } },
        { "everything", { 30, 50, 20 }, 100, { 0, 0, 0 } },
        { "more than all three hold", { 30, 50, 20 }, 100.5f, { 30, 50, 20 } },
        { "negative balances are taken as they are", { -10, 50, 0 }, 20, { 0, 20, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Wallet::depositWallet = c.before.deposit;
        Wallet::winWallet = c.before.win;
        Wallet::UnclearWallet = c.before.unclear;
        Wallet::pool = 7;
        Wallet::DeductAmount(c.amount);
        EXPECT_EQ((Balances { Wallet::depositWallet, Wallet::winWallet, Wallet::UnclearWallet }), c.after);
        EXPECT_EQ(Wallet::pool, 7); // the pool never pays
    }
}

// 1250.5 and 99.5 make 1350; the unclear 10 and the pool's 3 stay out. The pool may go below zero:
// 3 less 5 is -2.
TEST(WalletTotal, IsDepositAndWinningsOnly)
{
    Wallet::SetDepositWallet(1250.5f);
    Wallet::SetWinWallet(99.5f);
    Wallet::SetUnclearWallet(10);
    Wallet::SetPool(3);
    EXPECT_EQ(Wallet::GetTotalWallet(), 1350.0f);
    Wallet::DeductFromPool(5);
    EXPECT_EQ(Wallet::GetPool(), -2.0f);
}

// The app comes first because it provides the store these calls write to. The stored value is not
// held at zero: 12.5 less 20 gives -7.5.
TEST(WalletAmountToDeduct, AddsToAndTakesFromTheStoredValue)
{
    test_support::TestApp app;
    Wallet::AddATD(12.5f);
    EXPECT_EQ(app.store->get_float("AmountToDeduct"), 12.5f);
    Wallet::DeductATD(20);
    EXPECT_EQ(app.store->get_float("AmountToDeduct"), -7.5f);
}

}
