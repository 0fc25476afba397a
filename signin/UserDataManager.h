// UserDataManager: the home of the "Lobby" screen. Shows the player's name, number and balances, refreshes the
// balances when the screen loads, opens the operator's contact links, and owns the message popup through which
// the rest of the lobby tells the player something (reached through LobbyHome).
#pragma once

#include "frame/LobbyHome.h"

#include <cstdint>
#include <string>

class UserDataManager : public LobbyHome {
public:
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

    void UserDataUpdateView() override;
    void errorHide();
    void OpenWhatsapp();
    void CallAdmin();
    void OpenTelegram();

private:
    void show_message(const std::string& message, int delay) override;
    void confirm_balances() override;
    void fail_balance_refresh() override;
    platform::Routine MarketLoad();
    platform::Routine ActiveMessage(std::string texts, int delay);
    void show_balance_age();

    bool m_refresh_failed = false;      // the last balance refresh failed
    std::uint64_t m_messages_shown = 0; // counts the messages shown, so a timer knows whether its own still shows
};
