// Reading a market's open and close times against the device's local time: the row state of the market list
// and the draw decision of the game menu.
#pragma once

#include "platform/runtime/Clock.h"

#include <optional>
#include <string_view>

namespace markets {

// A market time read leniently as a local date and time; a time of day alone stands for that time today.
std::optional<platform::LocalTime> read_market_time(std::string_view text, platform::LocalTime now);

// The open and close times of the draw that counts now. A market whose times are times of day with the close
// earlier than the open closes after midnight: its close is on the day after its open, and of last night's and
// tonight's draws the one whose open is nearest to now counts. Every other market's times are read as they are.
struct DrawTimes {
    std::optional<platform::LocalTime> open;
    std::optional<platform::LocalTime> close;
};
DrawTimes draw_times(std::string_view opentime, std::string_view closetime, platform::LocalTime now);

// The state a market row shows for its close time.
enum class RowState { running, closed, invalid };
RowState row_state(std::string_view opentime, std::string_view closetime, platform::LocalTime now);

// The next cut-off of a market that still takes bets: the draw that closes next and the time left until then.
// It follows the draw times above, so a countdown reaches 0 exactly when the row state and the draw decision
// change.
struct Cutoff {
    enum class Draw { open, close } draw;
    std::chrono::seconds left;
};
std::optional<Cutoff> next_cutoff(std::string_view opentime, std::string_view closetime, platform::LocalTime now);

// Which draws of the day are still to come. A time that does not read counts as already past.
enum class Draws { both, close_only, none };
Draws draws_left(std::string_view opentime, std::string_view closetime, platform::LocalTime now);

}
