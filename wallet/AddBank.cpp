// Bank and UPI payout details.
#include "wallet/AddBank.h"

#include "frame/ActionReply.h"
#include "frame/LobbyHome.h"
#include "platform/app/Application.h"
#include "platform/log/Log.h"
#include "platform/store/PreferenceStore.h"
#include "platform/sys/Text.h"
#include "service/ChangePassResponse.h"
#include "service/Service.h"
#include "wallet/PayoutDetails.h"

// Fills the panel from the preference store and sends bank and UPI changes to the service as two
// separate flows. In each, an op checks the inputs and starts a coroutine, which posts the values,
// waits for the reply, and writes the store and the inputs only when the status is 1. Each flow
// has its own busy guard and action key, so neither holds up the other.
MATKA_CONTROLLER(AddBank);

void AddBank::describe(platform::Describe<AddBank>& d)
{
    d.field("BankHolderInput", &AddBank::BankHolderInput);
    d.field("AccountNumberInput", &AddBank::AccountNumberInput);
    d.field("IFSCCodeInput", &AddBank::IFSCCodeInput);
    d.field("BankNameInput", &AddBank::BankNameInput);
    d.field("UPIHolderNameInput", &AddBank::UPIHolderNameInput);
    d.field("UPIIdInput", &AddBank::UPIIdInput);
    d.op("UpdateBank", &AddBank::UpdateBank);
    d.op("UpdateUpi", &AddBank::UpdateUpi);
}

void AddBank::set_up()
{
    auto& store = platform::store();
    const std::string account = store.get_string("account");
    const std::string upiid = store.get_string("upiid");
    const std::string holderupi = store.get_string("holderupi");
    const std::string holderbank = store.get_string("holderbank");
    const std::string ifsccode = store.get_string("ifsccode");
    const std::string bankname = store.get_string("bankname");
    // The account number decides for all four bank inputs, as the UPI id does for its two below;
    // when it doesn't count as present, the inputs are left as they are.
    if (wallet::detail_present(account)) {
        BankHolderInput->set_text(holderbank);
        AccountNumberInput->set_text(account);
        IFSCCodeInput->set_text(ifsccode);
        BankNameInput->set_text(bankname);
    }
    if (wallet::detail_present(upiid)) {
        UPIHolderNameInput->set_text(holderupi);
        UPIIdInput->set_text(upiid);
    }
}

void AddBank::UpdateBank()
{
    if (m_bank_update.waiting())
        return;
    const std::string& account = AccountNumberInput->text();
    const std::string& ifsc = IFSCCodeInput->text();
    const std::string& holder = BankHolderInput->text();
    const std::string& bank = BankNameInput->text();
    // Lengths count characters, and the first check that fails shows its message and ends the tap:
    // a 9-character account number is refused, a 10-character one goes on to the IFSC check.
    if (platform::char_count(account) < 10) {
        LobbyHome::ErrorView("Account Number Empty !", 2);
        return;
    }
    if (platform::char_count(ifsc) < 5) {
        LobbyHome::ErrorView("IFSC Code Empty !", 2);
        return;
    }
    if (platform::char_count(holder) < 3) {
        LobbyHome::ErrorView("Bank Holder Name Empty !", 2);
        return;
    }
    if (platform::char_count(bank) < 3) {
        LobbyHome::ErrorView("Bank Name Empty !", 2);
        return;
    }
    start(Updatebank(account, ifsc, holder, bank));
}

// Takes its strings by value because it runs on after UpdateBank has returned, when references to
// the inputs' texts could be stale. Their order is account number, IFSC code, holder, bank name.
platform::Routine AddBank::Updatebank(std::string text1, std::string text2, std::string text3, std::string text4)
{
    // Being a local of the coroutine, the hold lasts across the wait for the reply and ends with
    // whichever exit is taken.
    auto busy = m_bank_update.hold(*this);
    auto request = service::post_once("changebank.php",
        {
            { "verToken", service::stored_token() },
            { "AccountNumber", text1 },
            { "IFSCCode", text2 },
            { "BankHolder", text3 },
            { "BankName", text4 },
        },
        m_bank);
    auto reply = co_await request;
    auto record = action_record<ChangePassResponse>(reply, m_bank);
    if (!record)
        co_return;
    if (record->status != 1) {
        LobbyHome::ErrorView(record->message, 1);
        co_return;
    }
    // Keeps the values that were sent, whatever the inputs hold by now, so the store matches what
    // the service accepted.
    auto& store = platform::store();
    store.set_string("account", text1);
    store.set_string("holderbank", text3);
    store.set_string("ifsccode", text2);
    store.set_string("bankname", text4);
    store.save();
    LobbyHome::ErrorView(record->message, 3);
    AccountNumberInput->set_text(text1);
    IFSCCodeInput->set_text(text2);
    BankHolderInput->set_text(text3);
    BankNameInput->set_text(text4);
}

void AddBank::UpdateUpi()
{
    if (m_upi_update.waiting())
        return;
    const std::string& holder = UPIHolderNameInput->text();
    const std::string& upiid = UPIIdInput->text();
    // Either one long enough will do; an empty one would overwrite what the service holds with empty text.
    const bool long_enough = platform::char_count(holder) > 4 || platform::char_count(upiid) > 5;
    // A 4-character holder with a 6-character id passes on the id alone; with a 5-character id
    // both fall short and the message is shown.
    if (long_enough && !holder.empty() && !upiid.empty()) {
        // Two arguments select the private coroutine overload, not this op again.
        start(UpdateUpi(holder, upiid));
        return;
    }
    LobbyHome::ErrorView("UPI / holder Empty", 2);
}

platform::Routine AddBank::UpdateUpi(std::string text1, std::string text2)
{
    auto busy = m_upi_update.hold(*this);
    auto request = service::post_once("changeupid.php",
        { { "verToken", service::stored_token() }, { "Upiholeder", text1 }, { "UPiId", text2 } }, m_upi);
    auto reply = co_await request;
    auto record = action_record<ChangePassResponse>(reply, m_upi);
    if (!record)
        co_return;
    // A refusal shows the service's own message and leaves the stored UPI details and the inputs
    // unchanged.
    if (record->status != 1) {
        LobbyHome::ErrorView(record->message, 1);
        co_return;
    }
    auto& store = platform::store();
    store.set_string("holderupi", text1);
    store.set_string("upiid", text2);
    store.save();
    LobbyHome::ErrorView(record->message, 3);
    UPIHolderNameInput->set_text(text1);
    UPIIdInput->set_text(text2);
}
