// Manual and online deposits.
#include "wallet/Depostie.h"

#include "frame/ActionReply.h"
#include "frame/LobbyHome.h"
#include "platform/app/Application.h"
#include "platform/log/Log.h"
#include "platform/money/Amount.h"
#include "platform/net/Http.h"
#include "platform/store/PreferenceStore.h"
#include "platform/sys/SystemServices.h"
#include "platform/sys/Text.h"
#include "service/ChangePassResponse.h"
#include "service/Service.h"

using platform::Amount;

MATKA_CONTROLLER(Depostie);

// The online input alone may be absent from the screen, so ChangeAmount and OnlineDeposit test it
// for null before use.
void Depostie::describe(platform::Describe<Depostie>& d)
{
    d.field("AmountInput", &Depostie::AmountInput);
    d.field("AmountInputonline", &Depostie::AmountInputonline, platform::Need::optional);
    d.field("TranstionInput", &Depostie::TranstionInput);
    d.field("Btns", &Depostie::Btns);
    d.op("RequestDeposite", &Depostie::RequestDeposite);
    d.op("ChangeAmount", &Depostie::ChangeAmount);
    d.op("BtnColor", &Depostie::BtnColor);
    d.op("OnlineDeposit", &Depostie::OnlineDeposit);
}

void Depostie::RequestDeposite()
{
    if (m_reporting.waiting())
        return;
    // A negative amount is no deposit: it is read as text that is not an amount.
    auto amount = Amount::read(AmountInput->text());
    if (!amount || *amount < Amount {})
        return;
    const Amount limit = platform::store().get_amount("Depostielimit");
    if (*amount < limit) {
        LobbyHome::ErrorView("Depostie Limit " + limit.text(), 2);
        return;
    }
    if (platform::char_count(TranstionInput->text()) < 9) {
        LobbyHome::ErrorView("invalid transaction id", 2);
        return;
    }
    start(RequestDeposite(*amount, TranstionInput->text()));
}

platform::Routine Depostie::RequestDeposite(Amount amount, std::string text)
{
    auto busy = m_reporting.hold(*this);
    auto request = service::post_once("depostierequest.php",
        { { "verToken", service::stored_token() }, { "amount", amount.text() }, { "Trastiposn", text } }, m_report);
    auto reply = co_await request;
    auto record = action_record<ChangePassResponse>(reply, m_report);
    if (!record)
        co_return;
    LobbyHome::ErrorView(record->message, record->status == 1 ? 3 : 1);
}

// Takes the preset's text unchecked; OnlineDeposit reads and checks it later, just like a typed
// amount.
void Depostie::ChangeAmount(std::string value)
{
    if (!AmountInputonline) {
        platform::log::error("AmountInputonline is NULL!");
        return;
    }
    platform::log::info("Setting input to: " + value);
    AmountInputonline->set_text(value);
}

// The background of a preset button and its first text label, the button itself or one inside it.
static void paint(platform::Node& button, platform::Color background, platform::Color text)
{
    // A button with a fully transparent background and no picture keeps it, so that painting does
    // not make an invisible background appear.
    if (button.style.background.a > 0 || button.picture())
        button.style.background = background;
    // Only the first label is recoloured, and a button without labels is left at its background.
    std::vector<platform::Node*> labels = button.text_labels();
    if (!labels.empty())
        labels.front()->color = text;
}

// All buttons go back to idle before the picked one is painted; the other way round, the loop
// would wipe the mark again. A null button therefore just clears the selection.
void Depostie::BtnColor(platform::Node* button)
{
    const platform::Color white { white_r, white_g, white_b, white_a };
    const platform::Color black { black_r, black_g, black_b, black_a };
    for (platform::Node* each : Btns)
        paint(*each, white, black);
    if (button)
        paint(*button, black, white);
}

void Depostie::OnlineDeposit()
{
    const Amount limit = platform::store().get_amount("Depostielimit");
    if (!AmountInputonline || AmountInputonline->text().empty()) {
        LobbyHome::ErrorView("Please enter a valid amount. Minimum Amount is " + limit.text(), 3);
        return;
    }
    // A negative amount is refused as text that is not an amount, whatever the limit.
    auto amount = Amount::read(AmountInputonline->text());
    if (!amount || *amount < Amount {}) {
        LobbyHome::ErrorView("Invalid amount entered.", 3);
        return;
    }
    if (*amount < limit) {
        LobbyHome::ErrorView("Minimum Amount is " + limit.text(), 3);
        return;
    }
    OnlineRech(*amount);
}

void Depostie::OnlineRech(Amount amount)
{
    // The page needs the token to know whose deposit it is; the URL is handed to the browser and never logged.
    platform::system_services().open_url(service::AppUrl + "getway/index.php" + "?amount=" + amount.text()
        + "&token=" + platform::net::url_escape(service::stored_token()));
    // The page opens in another window; the player is told where it went and how the balance catches up.
    LobbyHome::ErrorView("The payment page opened in your browser. Once you have paid, tap \"Back to the app\" "
                         "there: your balance refreshes when you come back.",
        3);
}
