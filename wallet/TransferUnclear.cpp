// The unclear-wallet transfer.
#include "wallet/TransferUnclear.h"

#include "frame/ActionReply.h"
#include "frame/LobbyHome.h"
#include "numbers/WholeNumber.h"
#include "platform/log/Log.h"
#include "platform/money/Amount.h"
#include "service/AllResonseData.h"
#include "service/Service.h"
#include "wallet/Wallet.h"

#include <cstdint>

using platform::Amount;

// Checks a typed whole amount against the unclear balance held in Wallet, then has the service
// make the transfer. RequestTransfer does the checks and starts AllAPi, which sends the request
// and waits for the reply. The balances change only after a reply with status 1; until then the
// client keeps its old figures.
MATKA_CONTROLLER(TransferUnclear);

void TransferUnclear::describe(platform::Describe<TransferUnclear>& d)
{
    d.field("TranstionInput", &TransferUnclear::TranstionInput);
    d.op("RequestTransfer", &TransferUnclear::RequestTransfer);
}

void TransferUnclear::RequestTransfer()
{
    if (m_transferring.waiting())
        return;
    auto amount = numbers::read_whole_number<std::int32_t>(TranstionInput->text());
    if (!amount)
        return;
    // The balance is checked before the minimum: with 30 in the wallet, typing 40 reports too
    // little money, while with 100 the same 40 reports the minimum of 50.
    if (Wallet::UnclearWallet < Amount::of_rupees(*amount)) {
        LobbyHome::ErrorView("your wallet not enough", 2);
        return;
    }
    if (*amount < 50) {
        LobbyHome::ErrorView("you can transfer minimum ₹ 50", 2);
        return;
    }
    start(AllAPi(Amount::of_rupees(*amount)));
}

platform::Routine TransferUnclear::AllAPi(Amount amount)
{
    auto busy = m_transferring.hold(*this);
    auto request = service::post_once(
        "transferequest.php", { { "verToken", service::stored_token() }, { "amount", amount.text() } }, m_transfer);
    auto reply = co_await request;
    auto record = action_record<AllResonseData>(reply, m_transfer);
    if (!record)
        co_return;
    if (record->status != 1) {
        LobbyHome::ErrorView(record->message, 1);
        co_return;
    }
    // Both balances are taken from the reply, not worked out from the amount sent, so the client
    // shows the service's own figures.
    Wallet::UnclearWallet = record->UnclearWallet;
    Wallet::winWallet = record->winamoiunt;
    if (LobbyHome::Instance)
        LobbyHome::Instance->UserDataUpdateView();
    LobbyHome::ErrorView(record->message, 3);
}
