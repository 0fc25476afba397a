// HTML colour texts: "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" and a set of colour names.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

// Channels from 0 to 1.
struct Color {
    float r, g, b, a;
    friend bool operator==(const Color&, const Color&) = default;
};

// Hex digits and names are case-insensitive; a short form repeats each digit ("#F80" is "#FF8800"); alpha
// defaults to opaque. The names: red, cyan, blue, darkblue, lightblue, purple, yellow, lime, fuchsia, white,
// silver, grey, gray, black, orange, brown, maroon, green, olive, navy, teal, aqua, magenta. Nothing for any
// other text, including surrounding spaces or hex digits without the hash sign.
std::optional<Color> parse_html_color(std::string_view text);

}
