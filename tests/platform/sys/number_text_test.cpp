// Number text: the shortest float text where it differs from {fmt}'s own, and whole texts read as numbers.
#include "platform/sys/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

// Checks both directions between numbers and text with tables of exact results. Floats are spelled
// out in plain digits, such as 0.000015, but keep the exponent form at 1e16 and 1e-6. Parsing
// gives an empty optional unless the entire text is one number that fits the type.
TEST(ShortestFloatText, SpellsOutWhatFmtWouldWriteWithAnExponent)
{
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        { 240823472.0f, "240823472" }, // whole and past 2^24: exact, not the shortest digits and zeros
        { -1476268843335680.0f, "-1476268843335680" },
        { -0.0f, "-0" },
        { 0.000015f, "0.000015" },
        { -0.00009999f, "-0.00009999" },
        { 0.0001f, "0.0001" },
        { 1e16f, "1e+16" },
        { 1e-6f, "1e-06" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::shortest_float_text(c.value), c.text);
    }
}

TEST(ParseNumber, TakesOnlyAWholeNumberWithinTheTypesRange)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // A zero with a huge negative exponent is still exactly 0 and is taken, while 1e-999 is
    // refused instead of shrinking to 0. Likewise "inf" is a value, but 1e999 is refused instead
    // of becoming infinity.
    const Case cases[] = {
        { "1.5", 1.5 },
        { "-2", -2.0 },
        { ".5", 0.5 },
        { "5.", 5.0 },
        { "2e3", 2000.0 },
        { "0", 0.0 },
        { "0e-999", 0.0 },
        { "inf", INFINITY },
        { "1e999", std::nullopt },
        { "1e-999", std::nullopt },
        { "", std::nullopt },
        { "+1", std::nullopt },
        { " 1", std::nullopt },
        { "1.5x", std::nullopt },
        { "1e", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::parse_double(c.text), c.value);
    }
    EXPECT_EQ(platform::parse_float("1e39"), std::nullopt) << "beyond a float, though within a double";
    EXPECT_EQ(platform::parse_float("12.5"), 12.5f);
}

}
