// Amounts read from what a player types or a service sends, and written back as text.
#include "platform/money/Amount.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using platform::Amount;

// Runs each text through both readers. read accepts a text only when it is a whole number of
// paise, while read_nearest rounds to the closest paisa, halves away from zero: "0.005" gives 1,
// "-0.005" gives -1 and "0.0049" gives 0.
TEST(Amount, ReadsDecimalTextToThePaisaOrRefusesIt)
{
    struct Case {
        const char* text;
        std::optional<std::int64_t> typed;   // paise, as a player's amount; nothing when refused
        std::optional<std::int64_t> nearest; // paise, as a service's figure
    };
    // Texts are judged by value, so "12345e-2" is 123.45, or 12345 paise. The largest amount
    // accepted is 999999999999999 paise; "9999999999999.995" would round to one paisa more, so
    // read_nearest refuses it as well.
    const Case cases[] = {
        { "250", 25000, 25000 },
        { "99.5", 9950, 9950 },
        { "999999.99", 99999999, 99999999 },
        { "16777217", 1677721700, 1677721700 },
        { "987654.33", 98765433, 98765433 },
        { ".5", 50, 50 },
        { "5.", 500, 500 },
        { "007.50", 750, 750 },
        { "-40", -4000, -4000 },
        { "-0", 0, 0 },
        { "99.500000", 9950, 9950 },
        { "1e3", 100000, 100000 },
        { "1.5E+2", 15000, 15000 },
        { "12345e-2", 12345, 12345 },
        { "0e999999999999999999999", 0, 0 },
        { "99.999", std::nullopt, 10000 },
        { "12.300000000000001", std::nullopt, 1230 },
        { "0.005", std::nullopt, 1 },
        { "-0.005", std::nullopt, -1 },
        { "0.0049", std::nullopt, 0 },
        { "1e-999999999999999999999", std::nullopt, 0 },
        { "9999999999999.99", 999999999999999, 999999999999999 },
        { "9999999999999.995", std::nullopt, std::nullopt },
        { "10000000000000", std::nullopt, std::nullopt },
        { "1e13", std::nullopt, std::nullopt },
        { "1e999999999999999999999", std::nullopt, std::nullopt },
        { "", std::nullopt, std::nullopt },
        { "-", std::nullopt, std::nullopt },
        { ".", std::nullopt, std::nullopt },
        { "+5", std::nullopt, std::nullopt },
        { " 5", std::nullopt, std::nullopt },
        { "5 ", std::nullopt, std::nullopt },
        { "1,000", std::nullopt, std::nullopt },
        { "1.2.3", std::nullopt, std::nullopt },
        { "1e", std::nullopt, std::nullopt },
        { "1e+", std::nullopt, std::nullopt },
        { "e5", std::nullopt, std::nullopt },
        { "--5", std::nullopt, std::nullopt },
        { "inf", std::nullopt, std::nullopt },
        { "nan", std::nullopt, std::nullopt },
        { "0x10", std::nullopt, std::nullopt },
        { "१००", std::nullopt, std::nullopt },
    };
    for (const Case& c : cases) {
        // The quotes make the empty text and the ones with a leading or trailing space visible in
        // a failure message.
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        const std::optional<Amount> typed = Amount::read(c.text);
        const std::optional<Amount> nearest = Amount::read_nearest(c.text);
        // Both sides are optionals, so a refusal is told apart from an amount of zero.
        EXPECT_EQ(typed ? std::optional(typed->paise()) : std::nullopt, c.typed);
        EXPECT_EQ(nearest ? std::optional(nearest->paise()) : std::nullopt, c.nearest);
    }
}

TEST(Amount, TextIsPlainShortestAndNeverNegativeZero)
{
    struct Case {
        std::int64_t paise;
        const char* text;
    };
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold, so a detour through float
    // would show here.
    const Case cases[] = {
        { 25000, "250" },
        { 9950, "99.5" },
        { 9905, "99.05" },
        { 10, "0.1" },
        { 1, "0.01" },
        { 0, "0" },
        { -4000, "-40" },
        { -50, "-0.5" },
        { 99999999, "999999.99" },
        { 1677721700, "16777217" },
        { 10000000000000, "100000000000" },
        { 999999999999999, "9999999999999.99" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Amount amount = Amount::of_paise(c.paise);
        EXPECT_EQ(amount.text(), c.text);
        // read gives an optional, and an empty one equals no amount, so a refused text fails here
        // too.
        EXPECT_EQ(Amount::read(c.text), amount) << "reads back as the same amount";
        // The longest amount in the table has 15 significant digits, which a double still carries
        // through a round trip.
        EXPECT_EQ(Amount::nearest(amount.to_double()), amount) << "survives a double";
    }
    // Negating a zero amount must not leave a minus sign in the text.
    EXPECT_EQ((-Amount {}).text(), "0");
}

}
