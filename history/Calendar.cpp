// The result chart.
#include "history/Calendar.h"

#include "frame/BackButtonHandler.h"
#include "frame/PopupController.h"
#include "history/MarketName.h"
#include "history/RowTexts.h"
#include "platform/log/Log.h"
#include "platform/sys/Text.h"
#include "platform/ui/ScreenHost.h"
#include "service/Decode.h"
#include "service/Service.h"

#include <initializer_list>
#include <string_view>

// Shows one market's result chart: opening it sets the title, starts the request and opens the
// panel, and the reply is decoded later and turned into rows. Each reply that decodes replaces the
// rows on display, while a failed or undecodable one leaves them alone. The two formatting
// functions depend only on their argument and return text of an unexpected shape unchanged.
MATKA_CONTROLLER(Calendar);

void Calendar::describe(platform::Describe<Calendar>& d)
{
    d.field("CalendarContainer", &Calendar::CalendarContainer);
    d.field("CalendarTemplate", &Calendar::CalendarTemplate);
    d.field("ShowErrorImage", &Calendar::ShowErrorImage);
    d.field("ShowError", &Calendar::ShowError);
    d.field("ChartPanel", &Calendar::ChartPanel);
    d.field("MarketNameShow", &Calendar::MarketNameShow);
    d.op("getCalendarId", &Calendar::getCalendarId);
}

void Calendar::getCalendarId(int number)
{
    marketCalendar = number;
    auto name = history::market_name(number);
    // An unknown market gets an empty title, but its chart is still requested by number.
    MarketNameShow->set_text(name ? *name + " - Chart" : "");
    start(GetCalendar(marketCalendar));
    if (auto* popup = screen().find<PopupController>())
        popup->ModelOpenLobby(ChartPanel);
    // Closed by the back key, the panel takes its notice down, as its close control does.
    if (auto* back = screen().find<BackButtonHandler>()) {
        // The first callback tells whether the panel is still open, the second closes it.
        back->opened_over(
            ChartPanel, [this] { return ChartPanel->shown(); },
            [this] {
                ChartPanel->set_active(false);
                ShowErrorImage->set_active(false);
            });
    }
}

platform::Routine Calendar::GetCalendar(std::int32_t marketCalendar)
{
    const std::uint64_t mine = ++m_requests;
    auto request = service::post(
        "calendar.php", { { "verToken", service::stored_token() }, { "calendar", std::to_string(marketCalendar) } });
    auto reply = co_await request;
    // The panel shows a chart opened since: this reply is not for it.
    if (mine != m_requests)
        co_return;
    // Only the transport test: a reply of any status below 400 is read.
    if (!reply.succeeded)
        co_return;
    platform::log::info("Raw Response: " + reply.body);
    auto chart = service::decode_object<CalendarData1>(reply.body);
    if (!chart)
        co_return;
    if (chart->data) {
        MarketShow(*chart->data);
    } else {
        ClearCalendar();
        ShowErrorImage->set_active(true);
        ShowError->set_text("Data not Found");
    }
}

void Calendar::MarketShow(const std::vector<Data>& data)
{
    platform::log::info("MarketShow called with " + std::to_string(data.size()) + " entries.");
    ClearCalendar();
    for (const Data& row : data) {
        // Eight labels are one for the period and seven for the days. A template with fewer yields
        // an empty list, so the fixed indexes below stay in range.
        std::vector<platform::Node*> labels = history::add_row(screen(), *CalendarContainer, *CalendarTemplate, 8);
        if (labels.empty())
            continue;
        labels[0]->set_text(FormatDateRange(row.time));
        // Pointers let the loop walk the seven separate fields by index without copying them; day
        // k goes to label k + 1 because label 0 holds the period.
        const std::string* days[] = { &row.day0, &row.day1, &row.day2, &row.day3, &row.day4, &row.day5, &row.day6 };
        for (std::size_t k = 0; k < 7; ++k)
            labels[k + 1]->set_text(FormatDayData(*days[k]));
    }
}

void Calendar::ClearCalendar()
{
    history::remove_rows(screen(), *CalendarContainer);
}

std::string Calendar::FormatDateRange(const std::string& time)
{
    std::vector<std::string> pieces;
    std::size_t from = 0;
    // Cuts at every dash, so five dashes give six pieces: "2024-01-01-2024-01-07" becomes
    // "2024-01-01", "to" and "2024-01-07" on three lines.
    for (std::size_t dash = time.find('-'); dash != std::string::npos; dash = time.find('-', from)) {
        pieces.push_back(time.substr(from, dash - from));
        from = dash + 1;
    }
    pieces.push_back(time.substr(from));
    if (pieces.size() != 6)
        return time;
    return pieces[0] + "-" + pieces[1] + "-" + pieces[2] + "\nto\n" + pieces[3] + "-" + pieces[4] + "-" + pieces[5];
}

// Appends a format text with its placeholders {0}, {1}, ... replaced by the arguments, in one pass so that an
// argument is never read as a placeholder.
static void append_format(std::string& out, std::string_view pattern, std::initializer_list<std::string_view> arguments)
{
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        // The length test comes first so that at + 2 is never read past the end. The digit must
        // also be below the argument count; otherwise the brace is copied as ordinary text.
        const bool placeholder = pattern[at] == '{' && at + 2 < pattern.size() && pattern[at + 2] == '}'
            && pattern[at + 1] >= '0' && static_cast<std::size_t>(pattern[at + 1] - '0') < arguments.size();
        if (placeholder) {
            out += arguments.begin()[pattern[at + 1] - '0'];
            // Skips the digit and, with the loop's own step, the closing brace.
            at += 2;
        } else {
            out += pattern[at];
        }
    }
}

std::string Calendar::FormatDayData(const std::string& dayData)
{
    if (platform::char_count(dayData) < 8)
        return dayData;
    // The first eight characters as views into the day text (a chart of two years formats some 700 cells at once),
    // each whole whatever its length in bytes: the open pana, the jodi, the close pana.
    const std::string_view day(dayData);
    std::string_view character[8];
    for (std::size_t k = 0, at = 0; k < 8; ++k) {
        const std::size_t end = platform::char_end(day, at);
        character[k] = day.substr(at, end - at);
        at = end;
    }
    const std::string_view* open = character;
    const std::string_view jodi(character[3].data(), character[3].size() + character[4].size());
    const std::string_view* close = character + 5;
    std::string cell;
    cell.reserve(64);
    append_format(cell, "{0}       {1}", { open[0], close[2] });
    cell += "\n";
    append_format(cell, "{0} <b><size=22px>{1}</size></b> {2}", { open[2], jodi, close[0] });
    cell += "\n";
    append_format(cell, "{0}       {1}", { open[1], close[1] });
    return cell;
}
