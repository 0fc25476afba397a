// LobbyHome: the lobby's home as every panel reaches it, its message popup and its balance labels. The home
// controller of the sign-in folder (UserDataManager) is the one live instance; panels of other folders call it
// here, so that they need not depend on sign-in, which itself depends on them.
#pragma once

#include "platform/ui/Controller.h"

#include <string>

class LobbyHome : public platform::Controller {
public:
    static inline LobbyHome* Instance = nullptr; // the one live instance

    // Shows message in the popup for delay seconds; nothing while no instance is live.
    static void ErrorView(const std::string& message, int delay)
    {
        if (Instance)
            Instance->show_message(message, delay);
    }
    // The service has just sent the balances (a refresh or a placed bet): they are current as of now. Both act on
    // the live instance, and do nothing while none is live.
    static void balances_confirmed()
    {
        if (Instance)
            Instance->confirm_balances();
    }
    // A balance refresh failed: the chip says since when the balances shown are not confirmed.
    static void balance_refresh_failed()
    {
        if (Instance)
            Instance->fail_balance_refresh();
    }

    // Refills every label from the wallet model and the store.
    virtual void UserDataUpdateView() = 0;

protected:
    virtual void show_message(const std::string& message, int delay) = 0;
    virtual void confirm_balances() = 0;
    virtual void fail_balance_refresh() = 0;
};
