// The unclear-wallet history of one market.
#include "history/UnclearHistroy.h"

#include "frame/BackButtonHandler.h"
#include "history/MarketName.h"
#include "history/RowTexts.h"
#include "markets/Catalogue.h"
#include "platform/log/Log.h"
#include "platform/ui/ScreenHost.h"
#include "service/Decode.h"
#include "service/Service.h"
#include "service/walletdataApi.h"

// Shows a popup with the entries of one market and fills it from the service. GetMarketId opens
// the popup and starts MarketLoadHostroy, which waits for the reply and then either hands the
// decoded rows to MarketShow or shows the service's message. The counter m_requests ties a reply
// to the newest request, so a late reply for a market asked for earlier is dropped.
MATKA_CONTROLLER(UnclearHistroy);

UnclearHistroy::UnclearHistroy() : PannaName(markets::unclear_game_names()) { }

void UnclearHistroy::describe(platform::Describe<UnclearHistroy>& d)
{
    d.field("PanelOn", &UnclearHistroy::PanelOn);
    d.field("UnclearHistroyConatiner", &UnclearHistroy::UnclearHistroyConatiner);
    d.field("UnclearHistroyTemplate", &UnclearHistroy::UnclearHistroyTemplate);
    d.field("SHowError", &UnclearHistroy::SHowError);
    d.field("UnclearMarketName", &UnclearHistroy::UnclearMarketName, platform::Need::optional);
    d.op("PopupHide", &UnclearHistroy::PopupHide);
    d.op("GetMarketId", &UnclearHistroy::GetMarketId);
}

void UnclearHistroy::GetMarketId(int idd)
{
    // Clears a message left by the market shown before, since a load that brings rows never
    // touches this label.
    SHowError->set_text("");
    if (UnclearMarketName)
        UnclearMarketName->set_text(history::market_name(idd).value_or(""));
    PanelOn->set_active(true);
    // The back key closes the popup first, as any sheet opened over the panels.
    if (auto* back = screen().find<BackButtonHandler>())
        back->opened_over(PanelOn);
    start(MarketLoadHostroy(idd));
}

platform::Routine UnclearHistroy::MarketLoadHostroy(int idd)
{
    // The first market asked for gets 1. If a second is opened while the first waits, m_requests
    // becomes 2, and the first resumes with mine at 1 and ends before it touches the popup.
    const std::uint64_t mine = ++m_requests;
    auto request = service::post(
        "UnclearHistroy.php", { { "verToken", service::stored_token() }, { "market", std::to_string(idd) } });
    auto reply = co_await request;
    // The popup shows a market opened since: this reply is not for it.
    if (mine != m_requests)
        co_return;
    if (!reply.succeeded || reply.status != 200)
        co_return;
    platform::log::info(reply.body);
    // The same array is read twice: once for the status and message every record carries, once for the rows.
    auto statuses = service::decode_array<walletdataApi>(reply.body);
    if (!statuses)
        co_return;
    // The first record speaks for the whole reply: status 1 means the array holds rows. An empty
    // array or another status clears the list instead, and the message is read only if there is a
    // record to carry it.
    if (!statuses->empty() && statuses->front().status == 1) {
        auto entries = service::decode_array<MarketdataHistroy>(reply.body);
        if (entries)
            MarketShow(*entries);
        co_return;
    }
    history::remove_rows(screen(), *UnclearHistroyConatiner);
    if (!statuses->empty())
        SHowError->set_text(statuses->front().message);
}

void UnclearHistroy::MarketShow(const std::vector<MarketdataHistroy>& data)
{
    history::remove_rows(screen(), *UnclearHistroyConatiner);
    for (const MarketdataHistroy& record : data) {
        std::vector<platform::Node*> labels
            = history::add_row(screen(), *UnclearHistroyConatiner, *UnclearHistroyTemplate, 4);
        // Past this test at least four labels exist, which the fixed indexes 0 to 3 below rely on.
        if (labels.empty())
            continue;
        labels[0]->set_text(record.amount.text());
        labels[1]->set_text(history::game_type_name(PannaName, record.panna));
        labels[2]->set_text(history::draw_name(record.opneclose));
        labels[3]->set_text(std::to_string(record.number));
    }
}

void UnclearHistroy::PopupHide()
{
    // Only hides the popup. A request still waiting keeps its number, so its reply fills the
    // hidden list.
    PanelOn->set_active(false);
}
