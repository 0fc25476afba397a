// The name of a market by its id.
#include "history/MarketName.h"

#include "markets/MarketGet.h"
#include "platform/log/Log.h"
#include "service/Decode.h"

#include <algorithm>

namespace history {

std::optional<std::string> market_name(int id)
{
    // By id rather than by place in the list, so that a list whose ids are not its positions does not title a
    // market's chart or entries with another market's name.
    if (auto markets = service::decode_array<Marketdata>(MarketGet::MarketsData)) {
        if (auto found
            = std::find_if(markets->begin(), markets->end(), [id](const Marketdata& m) { return m.id == id; });
            found != markets->end())
            return found->marketname;
    }
    platform::log::warning("No market with id " + std::to_string(id) + " in the market list");
    return std::nullopt;
}

}
