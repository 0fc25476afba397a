// Calendar: the result chart of one market, one row per period with seven three-line day cells, from
// "calendar.php".
#pragma once

#include "history/CalendarData1.h"
#include "platform/ui/Controller.h"

#include <cstdint>
#include <string>
#include <vector>

class Calendar : public platform::Controller {
public:
    platform::Node* CalendarContainer = nullptr; // the chart rows
    platform::Node* CalendarTemplate = nullptr;  // one row: label 0 the period, labels 1 to 7 the days
    std::int32_t marketCalendar = 0;             // the market whose chart is shown
    platform::Node* ShowErrorImage = nullptr;    // the notice shown when a reply has no rows
    platform::Node* ShowError = nullptr;         // the notice's text
    platform::Node* ChartPanel = nullptr;        // the chart panel
    platform::Node* MarketNameShow = nullptr;    // the chart's title

    static void describe(platform::Describe<Calendar>& d);

    void getCalendarId(int number);
    void MarketShow(const std::vector<Data>& data);
    void ClearCalendar();
    static std::string FormatDateRange(const std::string& time);
    static std::string FormatDayData(const std::string& dayData);

private:
    platform::Routine GetCalendar(std::int32_t marketCalendar);

    std::uint64_t m_requests = 0; // counts the charts asked for, so a reply knows whether its chart still shows
};
