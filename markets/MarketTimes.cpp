// Market times against the local clock.
#include "markets/MarketTimes.h"

#include "platform/sys/DateParse.h"

namespace markets {

using std::chrono::days;

std::optional<platform::LocalTime> read_market_time(std::string_view text, platform::LocalTime now)
{
    return platform::parse_local_datetime(text, std::chrono::floor<days>(now));
}

// A time of day alone moves with the day it is read on; a text with a date does not.
static bool is_time_of_day(std::string_view text, platform::LocalTime now)
{
    auto today = read_market_time(text, now);
    auto tomorrow = read_market_time(text, now + days { 1 });
    return today && tomorrow && *tomorrow != *today;
}

DrawTimes draw_times(std::string_view opentime, std::string_view closetime, platform::LocalTime now)
{
    DrawTimes times { read_market_time(opentime, now), read_market_time(closetime, now) };
    const bool after_midnight = times.open && times.close && *times.close < *times.open && is_time_of_day(opentime, now)
        && is_time_of_day(closetime, now);
    if (!after_midnight)
        return times;
    // Tonight's draw opens today and closes tomorrow; last night's opened yesterday and closes today. At equal
    // distance tonight's counts.
    const platform::LocalTime tonight = *times.open;
    const platform::LocalTime last_night = tonight - days { 1 };
    if (tonight - now <= now - last_night)
        return { tonight, *times.close + days { 1 } };
    return { last_night, times.close };
}

RowState row_state(std::string_view opentime, std::string_view closetime, platform::LocalTime now)
{
    auto close = draw_times(opentime, closetime, now).close;
    if (!close)
        return RowState::invalid;
    return *close > now ? RowState::running : RowState::closed;
}

Draws draws_left(std::string_view opentime, std::string_view closetime, platform::LocalTime now)
{
    const DrawTimes times = draw_times(opentime, closetime, now);
    if (times.open && *times.open > now)
        return Draws::both;
    if (times.close && *times.close > now)
        return Draws::close_only;
    return Draws::none;
}

std::optional<Cutoff> next_cutoff(std::string_view opentime, std::string_view closetime, platform::LocalTime now)
{
    const DrawTimes times = draw_times(opentime, closetime, now);
    if (times.open && *times.open > now)
        return Cutoff { Cutoff::Draw::open, *times.open - now };
    if (times.close && *times.close > now)
        return Cutoff { Cutoff::Draw::close, *times.close - now };
    return std::nullopt;
}

}
