// Operations of list rows.
#include "markets/GetMarketId.h"

#include "markets/GetNumber.h"
#include "markets/ManageBettingPanel.h"
#include "markets/MarketBetting.h"
#include "numbers/WholeNumber.h"
#include "platform/log/Log.h"
#include "platform/ui/ScreenHost.h"

#include <optional>

// Carries the number shown in a list row to the controller that acts on it. Each operation is
// handed a label node, reads its text through label_number, and does nothing more if that fails.
// The betting controllers are found by type and called directly, while the history popup and the
// chart are called by name.
MATKA_CONTROLLER(GetMarketId);

void GetMarketId::describe(platform::Describe<GetMarketId>& d)
{
    d.op("OpenMaketOpen", &GetMarketId::OpenMaketOpen);
    d.op("OpenMaketClose", &GetMarketId::OpenMaketClose);
    d.op("PannanIdd", &GetMarketId::PannanIdd);
    d.op("FinalBettArray", &GetMarketId::FinalBettArray);
    d.op("marketHistroy", &GetMarketId::marketHistroy);
    d.op("CalendarIdd", &GetMarketId::CalendarIdd);
}

// The whole number a label shows, or nothing after a warning.
static std::optional<int> label_number(const platform::Node& label)
{
    // The visible text is the value itself, so a row template that decorates its id label would
    // stop these operations from working.
    auto number = numbers::read_whole_number<std::int32_t>(label.text());
    if (!number)
        platform::log::warning("Label \"" + label.name() + "\" does not show a whole number: " + label.text());
    return number;
}

// A market id as the argument of an operation called by name: the histories and the chart sit in a folder above
// this one, so their controllers are reached through the screen.
static platform::OpArgument market_id(int id)
{
    platform::OpArgument argument;
    argument.kind = platform::OpArgument::Kind::number;
    argument.number = id;
    return argument;
}

static void open_market(platform::ScreenHost& screen, const platform::Node& texts, int draw)
{
    auto id = label_number(texts);
    auto* betting = screen.find<MarketBetting>();
    auto* panel = screen.find<ManageBettingPanel>();
    // Everything is checked before the first call, so a market is never opened in one controller
    // while the other is missing and keeps an older draw.
    if (!id || !betting || !panel)
        return;
    betting->OpenMaket(*id, draw);
    panel->opencloseValue(draw);
}

void GetMarketId::OpenMaketOpen(platform::Node* texts)
{
    // Draw 1 is open and 2 is close, the same coding that history::draw_name shows.
    open_market(screen(), *texts, 1);
}

void GetMarketId::OpenMaketClose(platform::Node* texts)
{
    open_market(screen(), *texts, 2);
}

void GetMarketId::PannanIdd(platform::Node* Texts)
{
    auto number = label_number(*Texts);
    auto* betting = screen().find<MarketBetting>();
    if (number && betting)
        betting->OpenBattPanle(*number);
}

void GetMarketId::FinalBettArray(platform::Node* Texts)
{
    auto index = label_number(*Texts);
    auto* entry = screen().find<GetNumber>();
    // The label holds the position ShowRecords wrote, counted from 0, so it is passed on
    // unchanged; RemoveIndexArray checks its range.
    if (index && entry)
        entry->RemoveIndexArray(*index);
}

void GetMarketId::marketHistroy(platform::Node* texts)
{
    // Both names are plain text and must match the names under which the popup registers itself
    // and its operation. The compiler won't notice a rename on either side.
    if (auto id = label_number(*texts))
        screen().call("UnclearHistroy", "GetMarketId", market_id(*id));
}

void GetMarketId::CalendarIdd(platform::Node* texts)
{
    if (auto id = label_number(*texts))
        screen().call("Calendar", "getCalendarId", market_id(*id));
}
