// Lenient parsing of a local date-and-time text, read the way a phone set to English (India) reads it.
#pragma once

#include "platform/runtime/Clock.h"

#include <chrono>
#include <optional>
#include <string_view>

namespace platform {

// Accepts a time of day ("10:00 AM", "9:05 pm", "10 AM", "22:30", "22:30:15", "10:00:30 PM"), a date ("2026-12-22",
// "2026/12/22", day first "22-12-2026", "22/12/2026", "22.12.2026", "22 Dec 2026", "22-December-2026"), or a
// date followed by a time (separated by spaces or "T"), with surrounding whitespace. Seconds may carry a
// fraction, which is dropped. A trailing "Z" or UTC offset is accepted and ignored: the text's wall time is
// taken as local, as written. A time alone stands for that time on today; a date alone for its midnight.
// Anything else, including an hour, minute or day out of range, gives nothing.
std::optional<LocalTime> parse_local_datetime(std::string_view text, std::chrono::local_days today);

}
