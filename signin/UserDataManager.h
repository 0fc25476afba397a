// UserDataManager: the home of the "Lobby" screen. Shows the player's name, number and balances, refreshes the
// balances when the screen loads, opens the operator's contact links, and owns the message popup through which
// the rest of the lobby tells the player something.
#pragma once

#include "platform/runtime/Clock.h"
#include "platform/ui/Controller.h"

#include <cstdint>
#include <string>

class UserDataManager : public platform::Controller {
public:
    static inline UserDataManager* Instance = nullptr; // the one live instance

    platform::Node* ErrorPanel = nullptr;
    platform::Node* ErrorText = nullptr;
    platform::Node* HomeMainWallet = nullptr;
    platform::Node* HomeLiveWallet = nullptr;
    platform::Node* HomeUnclearWallet = nullptr;
    platform::Node* TranUnclearWallet = nullptr;
    platform::Node* SildUserName = nullptr;
    platform::Node* SildUseMobile = nullptr;
    platform::Node* MainWalletaddfundsPanel1 = nullptr;
    platform::Node* withdrawal_rules = nullptr;
    platform::Node* MainWalletaddfundsPanel = nullptr;
    platform::Node* WinWalletaddfundsPanel = nullptr;
    platform::Node* whatapp = nullptr;
    platform::Node* adminmobile = nullptr;
    platform::Node* BalanceAsOf = nullptr; // under the balance chip while the balances could not be refreshed

    static void describe(platform::Describe<UserDataManager>& d);
    ~UserDataManager() override;

    void loaded() override;
    void set_up() override;

    // Shows message in the popup for delay seconds; nothing while no instance is live.
    static void ErrorView(const std::string& message, int delay);
    // Refills every label from the wallet model and the store.
    void UserDataUpdateView();
    void errorHide();
    void OpenWhatsapp();
    void CallAdmin();
    void OpenTelegram();

    // The service has just sent the balances (a refresh or a placed bet): they are current as of now. Both act on
    // the live instance, and do nothing while none is live.
    static void balances_confirmed();
    // A balance refresh failed: the chip says since when the balances shown are not confirmed.
    static void balance_refresh_failed();

private:
    platform::Routine MarketLoad();
    platform::Routine ActiveMessage(std::string texts, int delay);
    void show_balance_age();

    platform::LocalTime m_confirmed_at {}; // when the service last sent the balances
    bool m_refresh_failed = false;          // the last balance refresh failed
    std::uint64_t m_messages_shown = 0; // counts the messages shown, so a timer knows whether its own still shows
};
