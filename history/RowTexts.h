// Texts and colours the history rows share: the state of a deposit or withdrawal request, a game-type name, an
// amount, and the rows of a list container.
#pragma once

#include "platform/sys/Color.h"
#include "platform/ui/Node.h"

#include <cstdint>
#include <string>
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

// Copies the row template into the list container and returns the row's text labels in template order; when
// the template has fewer than `needed` labels the row stays empty and a warning says so.
std::vector<platform::Node*> add_row(
    platform::ScreenHost& screen, platform::Node& container, const platform::Node& row_template, std::size_t needed);

// Removes every row of a list container, last first, with the controllers that live in them.
void remove_rows(platform::ScreenHost& screen, platform::Node& container);

}
