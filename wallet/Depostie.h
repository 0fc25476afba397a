// Depostie: the deposit half of the fund panel. A manual deposit reports an amount paid by UPI with its
// transaction reference ("depostierequest.php"); an online deposit opens the service's payment page in the
// browser. The preset amount buttons fill the online amount and show which one was picked last.
#pragma once

#include "platform/money/Amount.h"
#include "platform/ui/BusyControls.h"
#include "platform/ui/Controller.h"
#include "service/ActionKey.h"

#include <string>
#include <vector>

class Depostie : public platform::Controller {
public:
    platform::Node* AmountInput = nullptr;       // amount of a manual deposit
    platform::Node* AmountInputonline = nullptr; // amount of an online deposit
    platform::Node* TranstionInput = nullptr;    // UPI transaction reference of a manual deposit
    std::vector<platform::Node*> Btns;           // the preset amount buttons
    // White: background of an idle preset button and text of the selected one; black the other way round. The
    // lobby is dark, so "white" is the light pill and "black" the accent that marks the selected one.
    float white_r = 0.898f, white_g = 0.906f, white_b = 0.922f, white_a = 1;
    float black_r = 0.486f, black_g = 0.227f, black_b = 0.929f, black_a = 1;

    static void describe(platform::Describe<Depostie>& d);

    void RequestDeposite();
    void ChangeAmount(std::string value);
    void BtnColor(platform::Node* button);
    void OnlineDeposit();

private:
    platform::Routine RequestDeposite(platform::Amount amount, std::string text);
    void OnlineRech(platform::Amount amount);

    platform::BusyControls m_reporting { "Depostie.RequestDeposite" };
    service::ActionKey m_report; // the deposit being reported
};
