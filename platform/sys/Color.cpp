// HTML colour parsing: hex forms and the named colours a game engine's colour parser knows.
#include "platform/sys/Color.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <string>

namespace platform {
namespace {

// Names must be lower case, because parse_html_color() lowers its input before comparing. The
// colour is packed as 0xRRGGBB, without alpha.
struct NamedColor {
    std::string_view name;
    std::uint32_t rgb;
};

// darkblue is #0000A0, not the CSS #00008B, as engines that follow the old HTML colour table have it.
constexpr std::array<NamedColor, 23> named_colors = { {
    { "red", 0xFF0000 },
    { "cyan", 0x00FFFF },
    { "blue", 0x0000FF },
    { "darkblue", 0x0000A0 },
    { "lightblue", 0xADD8E6 },
    { "purple", 0x800080 },
    { "yellow", 0xFFFF00 },
    { "lime", 0x00FF00 },
    { "fuchsia", 0xFF00FF },
    { "white", 0xFFFFFF },
    { "silver", 0xC0C0C0 },
    { "grey", 0x808080 },
    { "gray", 0x808080 },
    { "black", 0x000000 },
    { "orange", 0xFFA500 },
    { "brown", 0xA52A2A },
    { "maroon", 0x800000 },
    { "green", 0x008000 },
    { "olive", 0x808000 },
    { "navy", 0x000080 },
    { "teal", 0x008080 },
    { "aqua", 0x00FFFF },
    { "magenta", 0xFF00FF },
} };

float channel(unsigned value)
{
    return static_cast<float>(value) / 255.0f;
}

std::optional<unsigned> hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    // The cast matters: tolower is undefined for negative char values other than EOF.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned>(c - 'a' + 10);
    return std::nullopt;
}

// Accepts RGB, RGBA, RRGGBB and RRGGBBAA, without the leading #; another length or a non-hex
// character gives nullopt.
std::optional<Color> parse_hex(std::string_view digits)
{
    // Alpha starts at 255, so forms without it are opaque.
    std::array<unsigned, 4> channels = { 0, 0, 0, 255 };
    std::size_t count = digits.size();
    if (count != 3 && count != 4 && count != 6 && count != 8)
        return std::nullopt;
    bool short_form = count <= 4;
    std::size_t width = short_form ? 1 : 2;
    for (std::size_t i = 0; i < count / width; ++i) {
        unsigned value = 0;
        for (std::size_t k = 0; k < width; ++k) {
            auto digit = hex_digit(digits[i * width + k]);
            if (!digit)
                return std::nullopt;
            // The first digit is the high one: "a5" gives 10 * 16 + 5 = 165.
            value = value * 16 + *digit;
        }
        // Multiplying by 17 doubles a single digit: 8 becomes 136, which is 0x88, and f becomes
        // 255.
        channels[i] = short_form ? value * 17 : value;
    }
    return Color { channel(channels[0]), channel(channels[1]), channel(channels[2]), channel(channels[3]) };
}

}

std::optional<Color> parse_html_color(std::string_view text)
{
    // The # alone decides the path: "#red" fails as hex, and "ff0000" is looked up as a name and
    // not found.
    if (!text.empty() && text.front() == '#')
        return parse_hex(text.substr(1));

    std::string lower;
    for (char c : text)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const NamedColor& named : named_colors) {
        // The whole name must match, spaces included. "Orange" finds 0xFFA500, which splits into
        // 255, 165 and 0.
        if (named.name == lower)
            return Color { channel(named.rgb >> 16), channel((named.rgb >> 8) & 0xFF), channel(named.rgb & 0xFF),
                1.0f };
    }
    return std::nullopt;
}

}
