// Local calendar arithmetic on top of the C library (localtime_r and mktime), which knows the zone rules.
#include "refservice/LocalTime.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace refservice {
namespace {

// Converts between epoch seconds, local days written YYYY-MM-DD and minutes of the day, and parses
// and prints the forms the service uses. Dates pass through a std::tm: parse_date fills it without
// checking, mktime carries overflowing fields, and format_date writes it back. Text from outside
// therefore needs valid_date first.
std::tm parse_date(const std::string& date)
{
    std::tm tm {};
    int year = 0;
    int month = 0;
    int day = 0;
    std::sscanf(date.c_str(), "%d-%d-%d", &year, &month, &day);
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12; // noon keeps day arithmetic away from daylight-saving edges
    tm.tm_isdst = -1;
    return tm;
}

std::string format_date(const std::tm& tm)
{
    // Three ints of at most 11 characters, two dashes and the terminator need 36 bytes. Zero
    // padding also makes text order equal date order, which the chart's week loop relies on.
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return text;
}

} // namespace

Clock system_clock()
{
    return [] {
        return static_cast<std::int64_t>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
    };
}

LocalMoment local_moment(std::int64_t epoch_seconds)
{
    const std::time_t t = static_cast<std::time_t>(epoch_seconds);
    std::tm tm {};
    localtime_r(&t, &tm);
    LocalMoment moment;
    moment.date = format_date(tm);
    moment.minute_of_day = tm.tm_hour * 60 + tm.tm_min;
    moment.second_of_day = moment.minute_of_day * 60 + tm.tm_sec;
    // The C library counts from Sunday as 0; this makes Monday 0 and Sunday (0 + 6) % 7 = 6.
    moment.weekday = (tm.tm_wday + 6) % 7;
    return moment;
}

std::int64_t epoch_at(const std::string& date, int minute_of_day)
{
    std::tm tm = parse_date(date);
    // Minute 1440 becomes hour 24, which mktime carries to midnight of the next day.
    tm.tm_hour = minute_of_day / 60;
    tm.tm_min = minute_of_day % 60;
    tm.tm_sec = 0;
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

std::string shift_date(const std::string& date, int days)
{
    std::tm tm = parse_date(date);
    // The day may leave its month: 2026-12-30 plus 3 gives day 33, which mktime turns into
    // 2027-01-02.
    tm.tm_mday += days;
    std::mktime(&tm);
    return format_date(tm);
}

std::string clock_text(int minute_of_day)
{
    const int hour = minute_of_day / 60;
    // Hours 0 and 12 both print as 12: minute 5 is "12:05 AM", minute 750 is "12:30 PM".
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d %s", hour12, minute_of_day % 60, hour < 12 ? "AM" : "PM");
    return text;
}

std::string moment_text(std::int64_t epoch_seconds)
{
    const LocalMoment moment = local_moment(epoch_seconds);
    return chart_date(moment.date) + " " + clock_text(moment.minute_of_day);
}

std::string chart_date(const std::string& date)
{
    return date.substr(8, 2) + "-" + date.substr(5, 2) + "-" + date.substr(0, 4);
}

int parse_clock(const std::string& text)
{
    int hour = 0;
    int minute = 0;
    char rest = 0;
    // The extra %c catches a leftover character: "09:3x" converts three items instead of two and
    // is refused.
    if (text.size() != 5 || std::sscanf(text.c_str(), "%2d:%2d%c", &hour, &minute, &rest) != 2)
        return -1;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return -1;
    return hour * 60 + minute;
}

bool parse_hours(const std::string& text, int& open_minute, int& close_minute)
{
    const std::size_t dash = text.find('-');
    if (dash == std::string::npos)
        return false;
    const std::string close = text.substr(dash + 1);
    open_minute = parse_clock(text.substr(0, dash));
    // Only the end may be 24:00, because parse_clock stops at 23:59. Both outputs are written even
    // when the result is false.
    close_minute = close == "24:00" ? 24 * 60 : parse_clock(close);
    return open_minute >= 0 && close_minute > open_minute;
}

std::string hours_text(int open_minute, int close_minute)
{
    if (open_minute == 0 && close_minute == 24 * 60)
        return "at any time";
    // The end of the day needs its own word, as clock_text(1440) would print "12:00 PM".
    return clock_text(open_minute) + " to " + (close_minute == 24 * 60 ? "midnight" : clock_text(close_minute));
}

bool valid_date(const std::string& text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i != 4 && i != 7 && (text[i] < '0' || text[i] > '9'))
            return false;
    std::tm tm = parse_date(text);
    std::mktime(&tm);
    // An impossible day does not survive the round trip: 2026-02-30 comes back as 2026-03-02.
    return format_date(tm) == text;
}

} // namespace refservice
