// AddBank: the payout-details panel. The player records a bank account ("changebank.php") and a UPI id
// ("changeupid.php") with the service; accepted details are kept in the preference store at once, so the
// withdrawal panel accepts them without a new sign-in.
#pragma once

#include "platform/ui/BusyControls.h"
#include "platform/ui/Controller.h"
#include "service/ActionKey.h"

#include <string>

class AddBank : public platform::Controller {
public:
    platform::Node* BankHolderInput = nullptr;
    platform::Node* AccountNumberInput = nullptr;
    platform::Node* IFSCCodeInput = nullptr;
    platform::Node* BankNameInput = nullptr;
    platform::Node* UPIHolderNameInput = nullptr;
    platform::Node* UPIIdInput = nullptr;

    static void describe(platform::Describe<AddBank>& d);
    void set_up() override;

    void UpdateBank();
    void UpdateUpi();

private:
    platform::Routine Updatebank(std::string text1, std::string text2, std::string text3, std::string text4);
    platform::Routine UpdateUpi(std::string text1, std::string text2);

    platform::BusyControls m_bank_update { "AddBank.UpdateBank" };
    platform::BusyControls m_upi_update { "AddBank.UpdateUpi" };
    service::ActionKey m_bank; // the bank details being recorded
    service::ActionKey m_upi;  // the UPI details being recorded
};
