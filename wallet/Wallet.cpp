// The wallet model.
#include "wallet/Wallet.h"

#include "platform/app/Application.h"
#include "platform/app/ClassValues.h"
#include "platform/store/PreferenceStore.h"

// Changes the client's own figures without contacting the service. DeductAmount works on the
// static balances in memory, while AddATD and DeductATD read and rewrite one stored float and
// leave those balances alone.
void Wallet::DeductAmount(float val)
{
    if (depositWallet > val) {
        depositWallet = depositWallet - val;
    } else if (depositWallet + winWallet >= val) {
        winWallet = winWallet - (val - depositWallet);
        depositWallet = 0;
    } else if (depositWallet + winWallet + UnclearWallet >= val) {
        // With 30 deposit, 50 winnings and 40 unclear, spending 100 leaves 40 - ((100 - 30) - 50)
        // = 20 here. The other two are zeroed afterwards because this line still needs them.
        UnclearWallet = UnclearWallet - ((val - depositWallet) - winWallet);
        depositWallet = 0;
        winWallet = 0;
    }
}

void Wallet::AddATD(float val)
{
    auto& store = platform::store();
    store.set_float("AmountToDeduct", store.get_float("AmountToDeduct") + val);
}

void Wallet::DeductATD(float val)
{
    auto& store = platform::store();
    store.set_float("AmountToDeduct", store.get_float("AmountToDeduct") - val);
}

static const platform::ClassValueRegistration wallet_value("Wallet",
    { { "depositWallet", Wallet::depositWallet }, { "winWallet", Wallet::winWallet },
        { "UnclearWallet", Wallet::UnclearWallet }, { "pool", Wallet::pool } });
