// Market times against the local clock.
#include "markets/MarketTimes.h"

#include "platform/sys/DateParse.h"

namespace markets {

std::optional<platform::LocalTime> read_market_time(std::string_view text, platform::LocalTime now)
{
    return platform::parse_local_datetime(text, std::chrono::floor<std::chrono::days>(now));
}

RowState row_state(std::string_view closetime, platform::LocalTime now)
{
    auto close = read_market_time(closetime, now);
    if (!close)
        return RowState::invalid;
    return *close > now ? RowState::running : RowState::closed;
}

Draws draws_left(std::string_view opentime, std::string_view closetime, platform::LocalTime now)
{
    auto later_than_now = [&](std::string_view text) {
        auto time = read_market_time(text, now);
        return time && *time > now;
    };
    if (later_than_now(opentime))
        return Draws::both;
    if (later_than_now(closetime))
        return Draws::close_only;
    return Draws::none;
}

}
