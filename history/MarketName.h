// The name of a market by its id, from the stored market list, for the titles of the chart and the unclear history.
#pragma once

#include <optional>
#include <string>

namespace history {

// The name of the market with that id in `MarketGet::MarketsData`, as the game menu finds a market; nothing, after
// a warning, when no market has that id.
std::optional<std::string> market_name(int id);

}
