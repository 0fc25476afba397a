// WithDrawalsData: the withdrawal panel. The player picks UPI or bank with two toggles that act as one switch,
// enters an amount of the winnings and sends "withrequest.php".
#pragma once

#include "platform/money/Amount.h"
#include "platform/ui/BusyControls.h"
#include "platform/ui/Controller.h"
#include "service/ActionKey.h"

#include <cstdint>

class WithDrawalsData : public platform::Controller {
public:
    platform::Node* WithdrawalAmount = nullptr; // amount to withdraw
    platform::Node* myToggleUPI = nullptr;      // pay out to the UPI id
    platform::Node* myToggleBank = nullptr;     // pay out to the bank account
    platform::Node* ErrorShow = nullptr;        // the chosen payout detail, or why it cannot be chosen

    static void describe(platform::Describe<WithDrawalsData>& d);
    void set_up() override;

    void OnUPIToggleChanged(bool isOn);
    void OnBankToggleChanged(bool isOn);
    void GenrateRequest();

private:
    platform::Routine WithdrawalRequest(platform::Amount amount, std::int32_t type);
    // Switches a toggle off from inside a handler without running the handlers again.
    void switch_off(platform::Node& toggle);

    bool m_switching = false;
    platform::BusyControls m_requesting { "WithDrawalsData.GenrateRequest" };
    service::ActionKey m_withdrawal; // the withdrawal being requested
    platform::Subscription m_upi_changes;
    platform::Subscription m_bank_changes;
};
