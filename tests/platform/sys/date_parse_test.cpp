// Lenient local date-time parsing: every accepted form, and texts that must not parse.
#include "platform/sys/DateParse.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

namespace {

using namespace std::chrono;
using platform::LocalTime;
using platform::parse_local_datetime;

// Checks parse_local_datetime against two tables, one of texts with the time they mean and one of
// texts that must give nullopt. The parser takes the current day as an argument, so this fixed day
// makes the results for texts without a date the same whenever the test runs.
constexpr local_days today { year { 2026 } / 3 / 14 };

LocalTime at(local_days day, int h, int m, int s = 0)
{
    return LocalTime { day } + hours { h } + minutes { m } + seconds { s };
}

// Day 22 cannot be a month, so these texts read only one way; the "05/03/2026" row is the one that
// settles the order.
constexpr local_days dec22 { year { 2026 } / 12 / 22 };

struct Case {
    const char* text;
    std::optional<LocalTime> expected;
};

TEST(ParseLocalDatetime, AcceptsTheFormsPhonesShow)
{
    // Twelve is the odd hour: "12:00 AM" is 0:00 and "12:30 PM" stays 12:30. A date without a time
    // means midnight. "05/03/2026" is day first, so 5 March. Fractions and zone offsets are
    // accepted but shift nothing: 15:00 with "+05:30" or "-0800" is still 15:00 local.
    const Case cases[] = {
        { "10:00 AM", at(today, 10, 0) },
        { "10:00 am", at(today, 10, 0) },
        { "10:00AM", at(today, 10, 0) },
        { "9:05 PM", at(today, 21, 5) },
        { "12:00 AM", at(today, 0, 0) },
        { "12:30 PM", at(today, 12, 30) },
        { "10 AM", at(today, 10, 0) },
        { "22:30", at(today, 22, 30) },
        { "0:05", at(today, 0, 5) },
        { "22:30:15", at(today, 22, 30, 15) },
        { "10:00:30 PM", at(today, 22, 0, 30) },
        { "  09:15 pm \t", at(today, 21, 15) },
        { "2026-12-22 15:00:00", at(dec22, 15, 0) },
        { "2026-12-22 15:00", at(dec22, 15, 0) },
        { "2026/12/22 15:00", at(dec22, 15, 0) },
        { "2026-12-22 03:00 PM", at(dec22, 15, 0) },
        { "22-12-2026 03:00 PM", at(dec22, 15, 0) },
        { "22/12/2026 15:00", at(dec22, 15, 0) },
        { "22.12.2026 15:00", at(dec22, 15, 0) },
        { "05/03/2026 10:00", at(local_days { year { 2026 } / 3 / 5 }, 10, 0) },
        { "22 Dec 2026 3:00 PM", at(dec22, 15, 0) },
        { "22-December-2026", at(dec22, 0, 0) },
        { "2026-12-22T15:00:00", at(dec22, 15, 0) },
        { "2026-12-22T15:00:00.250", at(dec22, 15, 0) },
        { "2026-12-22T15:00:00Z", at(dec22, 15, 0) },
        { "2026-12-22T15:00:00+05:30", at(dec22, 15, 0) },
        { "2026-12-22T15:00:00-0800", at(dec22, 15, 0) },
        { "2026-12-22", at(dec22, 0, 0) },
        { "22/12/2026", at(dec22, 0, 0) },
        { "2024-02-29 10:00", at(local_days { year { 2024 } / 2 / 29 }, 10, 0) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_local_datetime(c.text, today), c.expected) << '"' << c.text << '"';
}

TEST(ParseLocalDatetime, RejectsWhatIsNotADateOrTime)
{
    // Many of these differ from an accepted text by one detail. "10" lacks the AM that makes "10
    // AM" an hour, "10:5" has a one-digit minute, and "13:00 PM" and "0:30 AM" fall outside the
    // hours 1 to 12. 29 February fails in 2025 but passes in 2024, and a valid start does not
    // excuse extra text after it.
    const char* texts[] = {
        "",
        "   ",
        "abc",
        "10",
        "25:00",
        "24:00",
        "10:61",
        "10:5",
        "10:00:60",
        "13:00 PM",
        "0:30 AM",
        "10:00 XM",
        "10 :00",
        "10:00 AM PM",
        "2026-02-30 10:00",
        "2025-02-29",
        "2026-13-01",
        "32/12/2026",
        "2026-12-22T",
        "2026-12-22 abc",
        "2026-12-22 25:00",
        "22-12-26 10:00",
        "Market Closed",
        "10:00 AM 5",
        "2026-12-22T15:00:00+",
        "1000:00",
        "22 Foo 2026",
    };
    for (const char* text : texts)
        EXPECT_EQ(parse_local_datetime(text, today), std::nullopt) << '"' << text << '"';
}

}
