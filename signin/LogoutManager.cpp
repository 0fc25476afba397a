// Log-out.
#include "signin/LogoutManager.h"

#include "platform/app/Application.h"
#include "platform/log/Log.h"
#include "platform/store/PreferenceStore.h"
#include "wallet/Wallet.h"

// Logout drops the stored token with the balances held in Wallet, saves the store and asks for the
// sign-in screen through LoadLoginScreen, which is also an operation of its own.
MATKA_CONTROLLER(LogoutManager);

void LogoutManager::describe(platform::Describe<LogoutManager>& d)
{
    d.op("Logout", &LogoutManager::Logout);
    d.op("LoadLoginScreen", &LogoutManager::LoadLoginScreen);
}

void LogoutManager::Logout()
{
    auto& store = platform::store();
    if (store.has_key("Token")) {
        store.remove("Token");
        store.remove("mobile");
        Wallet::UnclearWallet = {};
        Wallet::depositWallet = {};
        Wallet::winWallet = {};
        platform::log::info("Token removed successfully.");
    } else {
        platform::log::info("No token found to remove.");
    }
    // Both branches meet here, so a log-out without a stored token still saves and switches
    // screens.
    store.save();
    LoadLoginScreen();
}

void LogoutManager::LoadLoginScreen()
{
    screen().request_switch("Login");
}
