// The market list.
#include "markets/MarketGet.h"

#include "markets/MarketCountdown.h"
#include "markets/MarketTimes.h"
#include "platform/app/Application.h"
#include "platform/app/ClassValues.h"
#include "platform/log/Log.h"
#include "platform/ui/ScreenHost.h"
#include "service/Decode.h"
#include "service/Extras.h"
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

// A running or a closed market's state label.
static void show_state(platform::Node& label, markets::RowState state)
{
    static constexpr platform::Color running_green { 0, 1, 0, 1 };
    static constexpr platform::Color closed_red { 1, 0, 0, 1 };
    if (state == markets::RowState::running) {
        label.set_text("Market Running");
        label.color = running_green;
    } else {
        label.set_text("Market Closed");
        label.color = closed_red;
    }
}

void MarketGet::MarketShow(const std::vector<Marketdata>& data)
{
    remove_rows(screen(), *MarketContainer);
    m_rows.clear();
    const platform::LocalTime now = platform::Application::current().clock().local_now();
    for (const Marketdata& market : data) {
        platform::Node& row = screen().add_row(*MarketContainer, *MarketTemplate);
        m_rows.push_back(market);
        std::vector<platform::Node*> labels = row.text_labels();
        if (labels.size() < 5) {
            platform::log::warning("Market row template has fewer than five text labels");
            continue;
        }
        labels[0]->set_text(market.marketname);
        const markets::RowState state = markets::row_state(market.opentime, market.closetime, now);
        if (state == markets::RowState::invalid) {
            platform::log::warning("Invalid date format for closetime: " + market.closetime);
            labels[1]->set_text("Invalid closetime");
        } else {
            show_state(*labels[1], state);
        }
        labels[2]->set_text(market.result);
        labels[3]->set_text(market.opentime + " - " + market.closetime);
        labels[4]->set_text(std::to_string(market.id));
    }
    m_counted_at.reset();
    if (service::extras.countdowns)
        refresh_countdowns(now);
}

// A later sibling of the node or of one of its ancestors that fills its parent with an opaque surface (a
// betting panel, the chart list) is drawn over it.
static bool under_a_sheet(const platform::Node& node)
{
    for (const platform::Node* n = &node; n->parent(); n = n->parent()) {
        const auto& siblings = n->parent()->children();
        bool after = false;
        for (const auto& sibling : siblings) {
            if (sibling.get() == n) {
                after = true;
                continue;
            }
            const bool fills = sibling->size == platform::Vec2 {} && sibling->position == platform::Vec2 {};
            if (after && sibling->shown() && fills && sibling->style.background.a >= 1)
                return true;
        }
    }
    return false;
}

void MarketGet::update(double)
{
    if (!service::extras.countdowns || m_rows.empty() || !MarketContainer->shown() || under_a_sheet(*MarketContainer))
        return;
    const platform::LocalTime now = platform::Application::current().clock().local_now();
    if (m_counted_at != now)
        refresh_countdowns(now);
}

void MarketGet::refresh_countdowns(platform::LocalTime now)
{
    m_counted_at = now;
    bool counting = false;
    const auto& rows = MarketContainer->children();
    for (std::size_t k = 0; k < rows.size() && k < m_rows.size(); ++k) {
        std::vector<platform::Node*> labels = rows[k]->text_labels();
        if (labels.size() < 5)
            continue;
        // The state turns at the cut-off itself, not at the next load.
        const markets::RowState state = markets::row_state(m_rows[k].opentime, m_rows[k].closetime, now);
        if (state != markets::RowState::invalid)
            show_state(*labels[1], state);
        counting = markets::show_countdown(*rows[k], m_rows[k], now) || counting;
    }
    if (!counting || m_tick_waiting)
        return;
    // Due at a fixed phase, one second after the last, so that the ticks do not drift across the seconds.
    const double clock_now = platform::Application::current().clock().now();
    m_tick_due = m_tick_due + 1 > clock_now ? m_tick_due + 1 : clock_now + 1;
    m_tick_waiting = true;
    call_later(m_tick_due - clock_now, [this] { m_tick_waiting = false; });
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
