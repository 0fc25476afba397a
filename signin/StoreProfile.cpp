// The stored profile.
#include "signin/StoreProfile.h"

#include "platform/app/Application.h"
#include "platform/store/PreferenceStore.h"
#include "wallet/BalanceAge.h"
#include "wallet/Wallet.h"

// Copies a decoded profile into two places: the preference store, under the string keys that the
// lobby later reads back, and the static balances of Wallet. Numbers such as whatapp and friends
// become text first, so readers fetch them with get_string. Nothing is saved to disk by an
// explicit call here.
void StoreProfile(const AllResonseData& profile)
{
    auto& store = platform::store();
    store.set_string("Token", profile.vertoken);
    store.set_string("whatapp", std::to_string(profile.whatapp));
    store.set_string("adminmobile", std::to_string(profile.adminmobile));
    store.set_string("telegram", profile.telegram);
    store.set_string("NewProfileImage", profile.image);
    store.set_string("UserName", profile.name);
    store.set_string("Userid", profile.userid);
    store.set_string("promocode", profile.promocode);
    store.set_string("friends", std::to_string(profile.friends));
    Wallet::depositWallet = profile.wallet;
    Wallet::winWallet = profile.winamoiunt;
    Wallet::UnclearWallet = profile.UnclearWallet;
    // Comes after the three balances are assigned, the same order MarketLoad keeps, so the
    // confirmation refers to the new amounts.
    wallet::balances_confirmed();
    store.set_amount("Depostielimit", profile.Depostielimit);
    store.set_int("withlimit", profile.withlimit);
    store.set_string("upiid", profile.upiid);
    store.set_string("withdrawal_rules", profile.withdrawal_rules);
    store.set_string("holderupi", profile.holderupi);
    store.set_string("account", profile.account);
    store.set_string("holderbank", profile.holderbank);
    store.set_string("ifsccode", profile.ifsccode);
    store.set_string("bankname", profile.bankname);
    store.set_string("mobile", profile.mobile);
}
