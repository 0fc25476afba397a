// The service's clock and the local calendar: draws belong to local days, market times are minutes of the day.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace refservice {

// Seconds since the epoch. Injected so that tests can place "now" anywhere in a day.
using Clock = std::function<std::int64_t()>;

Clock system_clock();

struct LocalMoment {
    std::string date;      // YYYY-MM-DD, the local day
    int minute_of_day = 0; // 0 to 1439
    int second_of_day = 0; // 0 to 86399
    int weekday = 0;       // 0 Monday to 6 Sunday
};

LocalMoment local_moment(std::int64_t epoch_seconds);

// The epoch second at which a local day reaches a minute (mktime, so daylight saving is honoured).
std::int64_t epoch_at(const std::string& date, int minute_of_day);

// A local day shifted by whole days (negative goes back).
std::string shift_date(const std::string& date, int days);

// "09:30 AM" style, which the client reads as that time on the current day.
std::string clock_text(int minute_of_day);

// "22-12-2026 10:15 AM" for the histories.
std::string moment_text(std::int64_t epoch_seconds);

// "DD-MM-YYYY" for chart periods.
std::string chart_date(const std::string& date);

// Parses "HH:MM" (24-hour) into a minute of the day; -1 when it is not one.
int parse_clock(const std::string& text);

// Parses hours of the day "HH:MM-HH:MM" (24-hour, the end may be 24:00) into their first minute and the minute
// after their last; false when the text is not such hours or they end before they start.
bool parse_hours(const std::string& text, int& open_minute, int& close_minute);

// "10:00 AM to 10:00 PM", "10:00 AM to midnight", or "at any time" for the whole day.
std::string hours_text(int open_minute, int close_minute);

// Is the text a real calendar day written YYYY-MM-DD?
bool valid_date(const std::string& text);

} // namespace refservice
