// CalendarData1: the reply of "calendar.php", the rows of a market's result chart.
#pragma once

#include "platform/json/Record.h"

#include <optional>
#include <string>
#include <vector>

// One row of the chart: a period of seven days.
struct Data {
    std::string time; // the period: two dates joined by "-", each date three "-"-separated parts
    std::string day0; // the seven day cells in column order: open pana, jodi, close pana (8 characters)
    std::string day1;
    std::string day2;
    std::string day3;
    std::string day4;
    std::string day5;
    std::string day6;
};
MATKA_RECORD(Data, time, day0, day1, day2, day3, day4, day5, day6)

struct CalendarData1 {
    // Absent when the reply has no "data" array, which the chart tells apart from an empty one.
    std::optional<std::vector<Data>> data;
};

inline void from_record(const platform::json::Json& object, CalendarData1& record)
{
    auto it = object.find("data");
    if (it == object.end() || !it->is_array())
        return;
    record.data.emplace();
    platform::json::read_value(*it, "data", *record.data);
}
