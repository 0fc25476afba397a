// The real lobby on a virtual clock with the scripted transport, for the money panels: the home's own requests
// answer at once, and nodes are found by the "Controller.field" they are bound to, since several controllers
// share field names.
#pragma once

#include "platform/ui/ScreenHost.h"
#include "tests/support/ActionPopups.h"
#include "tests/support/Rupees.h"
#include "tests/support/TestApp.h"
#include "wallet/Wallet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace wallet_test {

using test_support::no_answer;
using test_support::not_sent_popup;
using test_support::ok;
using test_support::unanswered_popup;

// A money panel's action as the player makes it: the control, the sheet it sits on, its endpoint, what is typed
// first, and a reply that accepts it. The balances of load(0, 1000, 200) and a stored UPI id let each pass the
// client's checks.
struct MoneyAction {
    const char* operation;
    const char* sheet;
    const char* endpoint;
    std::vector<std::pair<const char*, const char*>> inputs;
    const char* reply;
};

inline const std::vector<MoneyAction>& money_actions()
{
    static const std::vector<MoneyAction> actions = {
        { "Depostie.RequestDeposite", "DepositPanel", "depostierequest.php",
            { { "Depostie.AmountInput", "500" }, { "Depostie.TranstionInput", "123456789012" } },
            R"([{"status":1,"message":"ok"}])" },
        { "WithDrawalsData.GenrateRequest", "WithdrawPanel", "withrequest.php",
            { { "WithDrawalsData.WithdrawalAmount", "100" } }, R"([{"status":1,"winamount":900,"message":"ok"}])" },
        { "TransferUnclear.RequestTransfer", "TransferPanel", "transferequest.php",
            { { "TransferUnclear.TranstionInput", "100" } },
            R"([{"status":1,"UnclearWallet":100,"winamoiunt":1100,"message":"ok"}])" },
        { "AddBank.UpdateBank", "PayoutPanel", "changebank.php",
            { { "AddBank.AccountNumberInput", "1234567890" }, { "AddBank.IFSCCodeInput", "SBIN0001" },
                { "AddBank.BankHolderInput", "Asha" }, { "AddBank.BankNameInput", "SBI" } },
            R"([{"status":1,"message":"ok"}])" },
        { "AddBank.UpdateUpi", "PayoutPanel", "changeupid.php",
            { { "AddBank.UPIHolderNameInput", "Asha Rao" }, { "AddBank.UPIIdInput", "asha@upi" } },
            R"([{"status":1,"message":"ok"}])" },
    };
    return actions;
}

class MoneyLobby : public testing::Test {
protected:
    MoneyLobby()
    {
        t.store->set_string("Token", "tok-1");
        t.http.set_default("livewalletdata.php", ok(R"([{"status":1,"wallet":0,"WinAmount":0,"UnclearWallet":0}])"));
        t.http.set_default("market.php", ok("[]"));
        t.http.set_default("getpanna.php", ok("[]"));
        t.http.set_default("GetUpi.php", ok("[]"));
    }

    // Loads the lobby, lets the home's first label refresh pass, then sets the balances.
    void load(test_support::Rupees deposit = 0, test_support::Rupees winnings = 0, test_support::Rupees unclear = 0)
    {
        t.load("Lobby");
        t.advance(1.1);
        Wallet::depositWallet = deposit;
        Wallet::winWallet = winnings;
        Wallet::UnclearWallet = unclear;
    }

    // The lobby with balances that every money action passes, the UPI switch on, and the action's inputs typed.
    void prepare(const MoneyAction& action)
    {
        load(0, 1000, 200);
        t.node("WithdrawPanel").set_active(true);
        t.node("FundPanel").set_active(true);
        t.tap(field("WithDrawalsData.myToggleUPI"));
        for (auto& [qualified, text] : action.inputs)
            type(qualified, text);
    }

    // The node bound to "Controller.field".
    platform::Node& field(const std::string& qualified)
    {
        platform::Node* found = nullptr;
        t.app.screen().root()->for_each([&](platform::Node& n) {
            if (!found && std::ranges::find(n.bound_fields, qualified) != n.bound_fields.end())
                found = &n;
        });
        if (!found)
            throw std::runtime_error("no node bound to " + qualified);
        return *found;
    }
    // The first control that runs "Controller.Operation".
    platform::Node& control(const std::string& operation)
    {
        platform::Node* found = nullptr;
        t.app.screen().root()->for_each([&](platform::Node& n) {
            for (auto& op : n.operations) {
                if (!found && op.qualified() == operation)
                    found = &n;
            }
        });
        if (!found)
            throw std::runtime_error("no control runs " + operation);
        return *found;
    }
    // A tap as the player makes it; false when the control refused it (not shown, not interactable).
    bool tap(const std::string& operation) { return !t.app.screen().tap(control(operation)); }
    // The tap of a control that sits on a closed sheet: its panel is opened first, as the player would.
    bool tap_on_sheet(const std::string& operation, const std::string& sheet)
    {
        t.node(sheet).set_active(true);
        t.node("FundPanel").set_active(true);
        return tap(operation);
    }
    void type(const std::string& qualified, const std::string& text) { field(qualified).set_text(text); }

    std::string popup() { return t.node("ErrorPanel").active() ? t.node("ErrorText").text() : ""; }
    std::vector<test_support::ScriptedTransport::Sent> sent(const std::string& endpoint)
    {
        return t.http.requests_to(endpoint);
    }
    // Form fields in the order sent.
    static std::vector<std::pair<std::string, std::string>> form_of(
        const test_support::ScriptedTransport::Sent& request)
    {
        std::vector<std::pair<std::string, std::string>> form;
        for (auto& f : request.form)
            form.emplace_back(f.name, f.value);
        return form;
    }
    bool logged_containing(const std::string& part) const
    {
        auto texts = t.log.texts();
        return std::ranges::any_of(
            texts, [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }

    test_support::TestApp t;
};

}
