// HTML colour texts: hex forms, names, and texts that are not colours.
#include "platform/sys/Color.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using platform::Color;
using platform::parse_html_color;

// Checks parse_html_color against a table that pairs each text with its colour, or with nullopt
// where the text must be refused. Expected channels are written from 0 to 255 and divided by 255
// here, with alpha opaque unless given.
Color rgba(int r, int g, int b, int a = 255)
{
    return Color { r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f };
}

struct Case {
    const char* text;
    std::optional<Color> expected;
};

TEST(ParseHtmlColor, ReadsHexFormsAndNames)
{
    // Short forms double each digit, so "#F80" equals "#FF8800" and the last 8 of "#f808" is alpha
    // 0x88. Only 3, 4, 6 or 8 digits count. Names ignore case, but a space at either end is
    // refused. "green" is half strength, 0x80; full green is "lime".
    const Case cases[] = {
        { "#F80", rgba(0xFF, 0x88, 0x00) },
        { "#f808", rgba(0xFF, 0x88, 0x00, 0x88) },
        { "#FF8800", rgba(0xFF, 0x88, 0x00) },
        { "#ff880080", rgba(0xFF, 0x88, 0x00, 0x80) },
        { "#00000000", rgba(0, 0, 0, 0) },
        { "red", rgba(255, 0, 0) },
        { "RED", rgba(255, 0, 0) },
        { "Orange", rgba(0xFF, 0xA5, 0x00) },
        { "grey", rgba(0x80, 0x80, 0x80) },
        { "gray", rgba(0x80, 0x80, 0x80) },
        { "darkblue", rgba(0x00, 0x00, 0xA0) },
        { "lightblue", rgba(0xAD, 0xD8, 0xE6) },
        { "green", rgba(0x00, 0x80, 0x00) },
        { "lime", rgba(0x00, 0xFF, 0x00) },
        { "magenta", rgba(0xFF, 0x00, 0xFF) },
        { "aqua", rgba(0x00, 0xFF, 0xFF) },
        { "brown", rgba(0xA5, 0x2A, 0x2A) },
        { "", std::nullopt },
        { "#", std::nullopt },
        { "#12", std::nullopt },
        { "#12345", std::nullopt },
        { "#1234567", std::nullopt },
        { "#GG0000", std::nullopt },
        { "FF0000", std::nullopt },
        { " red", std::nullopt },
        { "pink", std::nullopt },
        { "#FF0000 ", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_html_color(c.text), c.expected) << '"' << c.text << '"';
}

}
