// The wallet model.
#include "wallet/Wallet.h"

#include "platform/app/Application.h"
#include "platform/app/ClassValues.h"
#include "platform/store/PreferenceStore.h"

// Spends and stores amounts for the shared balances. DeductAmount empties one wallet before it
// touches the next: with deposit 100, winnings 50 and unclear 30, a val of 170 leaves 0, 0 and 10.
void Wallet::DeductAmount(Amount val)
{
    if (depositWallet > val) {
        depositWallet = depositWallet - val;
    } else if (depositWallet + winWallet >= val) {
        // The part the deposit cannot cover is worked out from depositWallet, so this must come
        // before it is zeroed.
        winWallet = winWallet - (val - depositWallet);
        depositWallet = Amount {};
    } else if (depositWallet + winWallet + UnclearWallet >= val) {
        UnclearWallet = UnclearWallet - ((val - depositWallet) - winWallet);
        depositWallet = Amount {};
        winWallet = Amount {};
    }
}

void Wallet::AddATD(Amount val)
{
    // The sum is kept in the preference store, not in a static member like the balances.
    auto& store = platform::store();
    store.set_amount("AmountToDeduct", store.get_amount("AmountToDeduct") + val);
}

void Wallet::DeductATD(Amount val)
{
    auto& store = platform::store();
    store.set_amount("AmountToDeduct", store.get_amount("AmountToDeduct") - val);
}

static const platform::ClassValueRegistration wallet_value("Wallet",
    { { "depositWallet", Wallet::depositWallet }, { "winWallet", Wallet::winWallet },
        { "UnclearWallet", Wallet::UnclearWallet }, { "pool", Wallet::pool } });
