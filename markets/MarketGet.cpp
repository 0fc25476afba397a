// The market list.
#include "markets/MarketGet.h"

#include "markets/MarketTimes.h"
#include "platform/app/Application.h"
#include "platform/app/ClassValues.h"
#include "platform/log/Log.h"
#include "platform/ui/ScreenHost.h"
#include "service/Decode.h"
#include "service/Service.h"

MATKA_CONTROLLER(MarketGet);

static const platform::ClassValueRegistration markets_data_value(
    "MarketsData", [] { return nlohmann::ordered_json(MarketGet::MarketsData); }, [] { MarketGet::MarketsData.clear(); });

void MarketGet::describe(platform::Describe<MarketGet>& d)
{
    d.field("MarketContainer", &MarketGet::MarketContainer);
    d.field("MarketTemplate", &MarketGet::MarketTemplate);
    d.field("ChartContainer", &MarketGet::ChartContainer);
    d.field("ChartTemplate", &MarketGet::ChartTemplate);
    d.op("CallPUI", &MarketGet::CallPUI);
}

void MarketGet::set_up()
{
    start(MarketLoad());
}

void MarketGet::CallPUI()
{
    start(MarketLoad());
}

platform::Routine MarketGet::MarketLoad()
{
    auto request = service::post("market.php", {});
    auto reply = co_await request;
    if (!reply.succeeded || reply.status != 200)
        co_return;
    platform::log::info(reply.body);
    MarketsData = reply.body;
    auto markets = service::decode_array<Marketdata>(reply.body);
    if (!markets)
        co_return;
    MarketShow(*markets);
    ChartShow(*markets);
}

// Empties a list container, with the controllers of its rows.
static void remove_rows(platform::ScreenHost& screen, platform::Node& container)
{
    while (!container.children().empty())
        screen.remove_node(*container.children().back());
}

void MarketGet::MarketShow(const std::vector<Marketdata>& data)
{
    static constexpr platform::Color running_green { 0, 1, 0, 1 };
    static constexpr platform::Color closed_red { 1, 0, 0, 1 };
    remove_rows(screen(), *MarketContainer);
    const platform::LocalTime now = platform::Application::current().clock().local_now();
    for (const Marketdata& market : data) {
        platform::Node& row = screen().add_row(*MarketContainer, *MarketTemplate);
        std::vector<platform::Node*> labels = row.text_labels();
        if (labels.size() < 5) {
            platform::log::warning("Market row template has fewer than five text labels");
            continue;
        }
        labels[0]->set_text(market.marketname);
        switch (markets::row_state(market.opentime, market.closetime, now)) {
        case markets::RowState::running:
            labels[1]->set_text("Market Running");
            labels[1]->color = running_green;
            break;
        case markets::RowState::closed:
            labels[1]->set_text("Market Closed");
            labels[1]->color = closed_red;
            break;
        case markets::RowState::invalid:
            platform::log::warning("Invalid date format for closetime: " + market.closetime);
            labels[1]->set_text("Invalid closetime");
            break;
        }
        labels[2]->set_text(market.result);
        labels[3]->set_text(market.opentime + " - " + market.closetime);
        labels[4]->set_text(std::to_string(market.id));
    }
}

void MarketGet::ChartShow(const std::vector<Marketdata>& data)
{
    remove_rows(screen(), *ChartContainer);
    for (const Marketdata& market : data) {
        platform::Node& row = screen().add_row(*ChartContainer, *ChartTemplate);
        std::vector<platform::Node*> labels = row.text_labels();
        if (labels.size() < 2) {
            platform::log::warning("Chart row template has fewer than two text labels");
            continue;
        }
        labels[0]->set_text(market.marketname);
        labels[1]->set_text(std::to_string(market.id));
    }
}
