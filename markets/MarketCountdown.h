// The countdown of a market row: the time left to the market's next cut-off, and the look of its draw buttons,
// from the same times and rule that decide the row's state.
#pragma once

#include "markets/MarketTimes.h"
#include "markets/Marketdata.h"
#include "platform/ui/Node.h"

#include <string>

namespace markets {

// "Open closes in 1:12:05", "Close closes in 0:04:10".
std::string countdown_text(const Cutoff& cutoff);

// Writes the row's countdown label (the node "MarketCountdown", when the row has one) and marks its draw
// buttons: the draw that closes next looks primary, a draw that has closed looks spent. The buttons stay
// usable, so a tap still runs the draw decision and says "Market Closed" as it always did.
// Returns whether the row still counts down.
bool show_countdown(platform::Node& row, const Marketdata& market, platform::LocalTime now);

}
