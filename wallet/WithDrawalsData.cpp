// Withdrawals from the winnings wallet.
#include "wallet/WithDrawalsData.h"

#include "frame/ActionReply.h"
#include "frame/LobbyHome.h"
#include "platform/app/Application.h"
#include "platform/log/Log.h"
#include "platform/money/Amount.h"
#include "platform/store/PreferenceStore.h"
#include "service/ChangePassResponse.h"
#include "service/Service.h"
#include "wallet/PayoutDetails.h"
#include "wallet/Wallet.h"

using platform::Amount;

// Lets the player choose a payout route and sends a withdrawal request for part or all of the
// winnings. The toggle handlers look up the stored payout detail and leave a toggle on only when
// that detail is long enough. GenrateRequest reads the toggles, checks the amount against the
// stored limit and Wallet::winWallet, and starts WithdrawalRequest. That coroutine replaces the
// winnings balance once the service has accepted.
MATKA_CONTROLLER(WithDrawalsData);

void WithDrawalsData::describe(platform::Describe<WithDrawalsData>& d)
{
    d.field("WithdrawalAmount", &WithDrawalsData::WithdrawalAmount);
    d.field("myToggleUPI", &WithDrawalsData::myToggleUPI, platform::Need::optional);
    d.field("myToggleBank", &WithDrawalsData::myToggleBank, platform::Need::optional);
    d.field("ErrorShow", &WithDrawalsData::ErrorShow);
    d.op("GenrateRequest", &WithDrawalsData::GenrateRequest);
}

void WithDrawalsData::set_up()
{
    // The handlers use both toggles without a null check, so neither is subscribed unless both are
    // there.
    if (!myToggleUPI || !myToggleBank) {
        platform::log::error("One or both toggles are not assigned!");
        return;
    }
    // Both are switched off before the handlers are added, so this reset does not run them.
    myToggleUPI->set_on(false);
    myToggleBank->set_on(false);
    m_upi_changes = myToggleUPI->on_toggle_changed.add([this](bool isOn) { OnUPIToggleChanged(isOn); });
    m_bank_changes = myToggleBank->on_toggle_changed.add([this](bool isOn) { OnBankToggleChanged(isOn); });
}

// A toggle switched off by the other one's handler does not run its own: after any tap the tapped toggle's
// handler has the last word, so at most one toggle is on and ErrorShow describes the tapped one.
void WithDrawalsData::switch_off(platform::Node& toggle)
{
    m_switching = true;
    toggle.set_on(false);
    m_switching = false;
}

void WithDrawalsData::OnUPIToggleChanged(bool /*isOn*/)
{
    // Set while switch_off is at work: without this return, switching one toggle off would run its
    // handler, which would switch off the other in turn.
    if (m_switching)
        return;
    const std::string upiid = platform::store().get_string("upiid");
    switch_off(*myToggleBank);
    if (wallet::detail_verified(upiid)) {
        ErrorShow->set_text(upiid);
        return;
    }
    // A detail under 4 characters, such as the stored "0", cannot be chosen: the tapped toggle
    // goes off again, which leaves both off.
    switch_off(*myToggleUPI);
    ErrorShow->set_text("Your Upi Kyc is Pending");
    platform::log::warning("UPI ID too short or not set.");
}

void WithDrawalsData::OnBankToggleChanged(bool /*isOn*/)
{
    if (m_switching)
        return;
    const std::string account = platform::store().get_string("account");
    switch_off(*myToggleUPI);
    if (!wallet::detail_verified(account)) {
        switch_off(*myToggleBank);
        ErrorShow->set_text("Your Bank Kyc is Pending");
        return;
    }
    ErrorShow->set_text(account);
}

void WithDrawalsData::GenrateRequest()
{
    if (m_requesting.waiting())
        return;
    // The toggles are optional fields; a missing one counts as off.
    const bool upi = myToggleUPI && myToggleUPI->on();
    const bool bank = myToggleBank && myToggleBank->on();
    if (!upi && !bank) {
        LobbyHome::ErrorView("Please select UPI ya Bank option", 2);
        return;
    }
    const std::int32_t type = bank ? 2 : 1;
    const std::int32_t limit = platform::store().get_int("withlimit");
    auto amount = Amount::read(WithdrawalAmount->text());
    if (!amount)
        return;
    // The limit itself is accepted: with a limit of 500, 499 is refused and 500 goes on to the
    // next check.
    if (*amount < Amount::of_rupees(limit)) {
        LobbyHome::ErrorView("Withdrawla Limit" + std::to_string(limit), 2);
        return;
    }
    // An amount equal to the winnings passes, so the whole balance can be withdrawn.
    if (*amount > Wallet::winWallet) {
        LobbyHome::ErrorView("Your Wallet is empty", 2);
        return;
    }
    start(WithdrawalRequest(*amount, type));
}

platform::Routine WithDrawalsData::WithdrawalRequest(Amount amount, std::int32_t type)
{
    // Held in a local, so it is released however the coroutine ends, early returns included.
    auto busy = m_requesting.hold(*this);
    auto request = service::post_once("withrequest.php",
        { { "verToken", service::stored_token() }, { "WithAMount", amount.text() }, { "type", std::to_string(type) } },
        m_withdrawal);
    auto reply = co_await request;
    auto record = action_record<ChangePassResponse>(reply, m_withdrawal);
    if (!record)
        co_return;
    if (record->status != 1) {
        LobbyHome::ErrorView(record->message, 1);
        co_return;
    }
    // The new balance comes from the reply; nothing is subtracted here, and a refused request
    // leaves the winnings as they were.
    Wallet::winWallet = record->winamount;
    if (LobbyHome::Instance)
        LobbyHome::Instance->UserDataUpdateView();
    LobbyHome::ErrorView(record->message, 3);
}
