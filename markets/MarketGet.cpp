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

#include <algorithm>

// Loads the markets, builds a market row and a chart row for each, and keeps the market rows'
// state and countdown current. MarketLoad stores the raw reply and passes the decoded list to
// MarketShow and ChartShow; MarketShow copies each market into m_rows, which refresh_countdowns
// later pairs with the rows by position. update rewrites the rows when the local second changes
// and keeps at most one timer waiting to wake the next frame.
MATKA_CONTROLLER(MarketGet);

static const platform::ClassValueRegistration markets_data_value("MarketsData", MarketGet::MarketsData);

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
    // A failed load returns before anything is touched, so the earlier list and its text stay in
    // use.
    if (!reply.succeeded || reply.status != 200)
        co_return;
    platform::log::info(reply.body);
    // Stored before decoding, so it holds the latest reply with status 200 even when the rows
    // still come from an earlier one.
    MarketsData = reply.body;
    auto markets = service::decode_array<Marketdata>(reply.body);
    if (!markets)
        co_return;
    MarketShow(*markets);
    ChartShow(*markets);
}

// A running or a closed market's state label.
static void show_state(platform::Node& label, markets::RowState state)
{
    static constexpr platform::Color running_green { 0, 1, 0, 1 };
    static constexpr platform::Color closed_red { 1, 0, 0, 1 };
    // Anything but running is drawn as closed, so both callers keep the invalid state away from
    // here.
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
    screen().remove_children(*MarketContainer);
    m_rows.clear();
    // Read once, so all rows are judged against the same moment.
    const platform::LocalTime now = platform::Application::current().clock().local_now();
    for (const Marketdata& market : data) {
        platform::Node& row = screen().add_row(*MarketContainer, *MarketTemplate);
        // Added before the label check can skip the row: m_rows must have one entry per row, or
        // later countdowns would go to the wrong market.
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
    // Written here and not left to update, which skips the work while the second is unchanged;
    // rows rebuilt within the same second would stay without a countdown until the next.
    if (service::extras.countdowns)
        refresh_countdowns(now);
}

// Whether a shown node fills its parent and hides what lies under it: with an opaque surface of its own, or
// through a child that does (a betting panel inside a full-screen part).
static bool hides_parent(const platform::Node& node)
{
    if (!node.shown() || node.position != platform::Vec2 {})
        return false;
    // A zero size counts as filling the parent, as does a size equal to the parent's.
    const bool fills = node.size == platform::Vec2 {} || (node.parent() && node.size == node.parent()->size);
    if (!fills)
        return false;
    if (node.style.background.a >= 1)
        return true;
    // A see-through node still hides its parent if one of its children fills it with an opaque
    // background; the same test runs down the tree.
    return std::any_of(
        node.children().begin(), node.children().end(), [](const auto& child) { return hides_parent(*child); });
}

// A later sibling of the node or of one of its ancestors that hides its parent is drawn over the node.
static bool under_a_sheet(const platform::Node& node)
{
    // Climbs from the node to the root, because a sheet may lie over any ancestor. Only siblings
    // after n count, as they are drawn later.
    for (const platform::Node* n = &node; n->parent(); n = n->parent()) {
        const auto& siblings = n->parent()->children();
        auto later
            = std::find_if(siblings.begin(), siblings.end(), [n](const auto& sibling) { return sibling.get() == n; });
        if (std::any_of(std::next(later), siblings.end(), [](const auto& sibling) { return hides_parent(*sibling); }))
            return true;
    }
    return false;
}

void MarketGet::update(double)
{
    // Returning here also sets no new timer, so a hidden or covered list stops waking the frame
    // loop.
    if (!service::extras.countdowns || m_rows.empty() || !MarketContainer->shown() || under_a_sheet(*MarketContainer))
        return;
    const platform::LocalTime now = platform::Application::current().clock().local_now();
    if (m_counted_at != now)
        refresh_countdowns(now);
    if (!m_counting || m_tick_waiting)
        return;
    // The timer only wakes the frame loop; this update then writes the rows. Due at a fixed phase, one second
    // after the last, so that the ticks do not drift across the seconds.
    const double clock_now = platform::Application::current().clock().now();
    // With the last tick due at 10.0 and the clock at 10.02, the next is due at 11.0, a wait of
    // 0.98. After a pause, with the clock at 15.3, 11.0 has passed, so the count starts anew at
    // 16.3.
    m_tick_due = m_tick_due + 1 > clock_now ? m_tick_due + 1 : clock_now + 1;
    m_tick_waiting = true;
    call_later(m_tick_due - clock_now, [this] { m_tick_waiting = false; });
}

void MarketGet::refresh_countdowns(platform::LocalTime now)
{
    m_counted_at = now;
    m_counting = false;
    const auto& rows = MarketContainer->children();
    // Bounded by both lists, so a difference in length can't read past either.
    for (std::size_t k = 0; k < rows.size() && k < m_rows.size(); ++k) {
        std::vector<platform::Node*> labels = rows[k]->text_labels();
        if (labels.size() < 5)
            continue;
        // The state turns at the cut-off itself, not at the next load.
        const markets::RowState state = markets::row_state(m_rows[k].opentime, m_rows[k].closetime, now);
        // An invalid row keeps the "Invalid closetime" text that MarketShow gave it.
        if (state != markets::RowState::invalid)
            show_state(*labels[1], state);
        // show_countdown stands first on purpose: with m_counting in front, the first row still
        // counting would short-circuit the rest and their countdowns wouldn't be written.
        m_counting = markets::show_countdown(*rows[k], m_rows[k], now) || m_counting;
    }
}

// Chart rows carry only the name and the id, nothing that depends on the time, so they are rebuilt
// on a load and left alone by update.
void MarketGet::ChartShow(const std::vector<Marketdata>& data)
{
    screen().remove_children(*ChartContainer);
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
