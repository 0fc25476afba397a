// Texts and colours the history rows share: the state of a deposit or withdrawal request, a game-type name, an
// amount, and the rows of a list container.
#pragma once

#include "platform/sys/Color.h"
#include "platform/ui/Node.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class ScreenHost;
}

namespace history {

struct StatusText {
    const char* text;
    platform::Color color;
};

// The state `passyafall` of a request as its row shows it: "Pending", "Success", "Reject" or "Unknown".
StatusText passyafall_text(std::int32_t passyafall);

// Name n of a 1-based name list; a number the list does not cover shows as the number itself.
std::string game_type_name(const std::vector<std::string>& names, std::int32_t n);

// "Open" for the open draw (1), "Close" for any other value.
const char* draw_name(std::int32_t opneclose);

// The most rows one page of a paged list shows: a hundred times the service's page of ten, so that only a reply
// gone wrong meets it, and few enough that such a reply cannot hold the screen or fill the memory.
inline constexpr std::size_t max_page_rows = 1000;

// Logs that a page of the list came with more records than a page shows.
void warn_rows_left_out(std::string_view list, std::size_t records);

// The records of a page that its list shows: all of them, or the first `max_page_rows` with a warning.
template<class Record>
std::span<const Record> page_rows(std::string_view list, const std::vector<Record>& data)
{
    if (data.size() <= max_page_rows)
        return data;
    warn_rows_left_out(list, data.size());
    return std::span<const Record>(data).first(max_page_rows);
}

// Copies the row template into the list container and returns the row's text labels in template order; when
// the template has fewer than `needed` labels the row stays empty and a warning says so.
std::vector<platform::Node*> add_row(
    platform::ScreenHost& screen, platform::Node& container, const platform::Node& row_template, std::size_t needed);

// Removes every row of a list container, last first, with the controllers that live in them.
void remove_rows(platform::ScreenHost& screen, platform::Node& container);

}
