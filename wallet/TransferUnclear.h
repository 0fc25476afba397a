// TransferUnclear: moves money out of the unclear wallet. The player types a whole amount of at least 50 within
// the unclear balance; "transferequest.php" answers with the new unclear and winnings balances.
#pragma once

#include "platform/money/Amount.h"
#include "platform/ui/BusyControls.h"
#include "platform/ui/Controller.h"
#include "service/ActionKey.h"

class TransferUnclear : public platform::Controller {
public:
    platform::Node* TranstionInput = nullptr; // the amount, a whole number of rupees

    static void describe(platform::Describe<TransferUnclear>& d);

    void RequestTransfer();

private:
    platform::Routine AllAPi(platform::Amount amount);

    platform::BusyControls m_transferring { "TransferUnclear.RequestTransfer" };
    service::ActionKey m_transfer; // the transfer being requested
};
