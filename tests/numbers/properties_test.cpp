// Property tests over every entry digit entry can hold for Pana Family, Jodi Family and Two Digit Pana.
#include "numbers/Generators.h"

#include "TestTables.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace {

using Numbers = std::vector<std::string>;

// The digit five away, wrapping at ten: 2 gives 7 and 7 gives 2. Applying it twice returns the
// digit it started from.
int partner(int digit)
{
    return (digit + 5) % 10;
}

// The partner pair a digit belongs to: 0-5, 1-6, 2-7, 3-8, 4-9.
int pair_of(int digit)
{
    // Digits five apart leave the same remainder, so 3 and 8 both give 3. Two digits belong
    // together exactly when these values are equal.
    return digit % 5;
}

// Digits written as a pana: rising, with 0 counted as the highest digit.
std::string pana_text(std::array<int, 3> digits)
{
    // Counting 0 as 10 puts it last: the digits 0, 1, 2 become "120" and not "012".
    std::ranges::sort(digits, [](int x, int y) { return (x == 0 ? 10 : x) < (y == 0 ? 10 : y); });
    return std::to_string(digits[0]) + std::to_string(digits[1]) + std::to_string(digits[2]);
}

// Joins all three tables into one set, so that looking a number up depends neither on its table
// nor on the table's order.
std::set<std::string> table_texts(const numbers::PanaTables& tables)
{
    std::set<std::string> texts;
    for (std::span<const std::int32_t> table : { tables.singlepanna, tables.doublepanna, tables.triple })
        for (std::int32_t entry : table)
            texts.insert(std::to_string(entry));
    return texts;
}

class GeneratorProperties : public testing::TestWithParam<numbers_test::TableOrder> { };

TEST_P(GeneratorProperties, PanaFamilyOfEveryThreeDigitEntry)
{
    const numbers::PanaTables tables = numbers_test::tables(GetParam());
    const std::set<std::string> panas = table_texts(tables);
    test_support::CapturedLog capture;
    int empty = 0;
    for (int n = 0; n <= 999; ++n) {
        // Splits the entry by place value: 47 becomes 0, 4, 7.
        const std::array<int, 3> digits { n / 100, n / 10 % 10, n % 10 };
        char value[4];
        // Keeps leading zeros, so 47 is passed as "047". Three digits and the terminator fill the
        // buffer exactly.
        std::snprintf(value, sizeof value, "%03d", n);
        SCOPED_TRACE(value);
        const Numbers family = numbers::pana_family(value, tables);

        // A family is empty exactly when all three digits lie in one partner pair, as in "111" or
        // "161".
        const bool one_pair = pair_of(digits[0]) == pair_of(digits[1]) && pair_of(digits[1]) == pair_of(digits[2]);
        EXPECT_EQ(family.empty(), one_pair);
        empty += family.empty() ? 1 : 0;

        for (const std::string& number : family)
            EXPECT_TRUE(panas.contains(number)) << number;

        // All three comparisons are needed: in 1, 2, 6 the neighbours differ while the first and
        // last digits are partners.
        const bool three_pairs = pair_of(digits[0]) != pair_of(digits[1]) && pair_of(digits[1]) != pair_of(digits[2])
            && pair_of(digits[0]) != pair_of(digits[2]);
        if (three_pairs) {
            std::set<std::string> eight;
            // Each bit of the mask swaps one digit for its partner. For 123 and mask 5 the first
            // and third change, giving 6, 2, 8, written "268".
            for (int mask = 0; mask < 8; ++mask)
                eight.insert(pana_text({ mask & 1 ? partner(digits[0]) : digits[0],
                    mask & 2 ? partner(digits[1]) : digits[1], mask & 4 ? partner(digits[2]) : digits[2] }));
            // Together with the set comparison below, a size of eight also rules out repeats in
            // the family.
            EXPECT_EQ(family.size(), 8U);
            EXPECT_EQ(std::set<std::string>(family.begin(), family.end()), eight);
        }
    }
    // Five pairs, each with two choices in three places: 5 * 2 * 2 * 2 = 40 entries without a
    // family.
    EXPECT_EQ(empty, 40);
}

TEST_P(GeneratorProperties, JodiFamilyOfEveryTwoDigitEntry)
{
    test_support::CapturedLog capture;
    for (int n = 0; n <= 99; ++n) {
        const int t = n / 10;
        const int u = n % 10;
        const std::string value = std::to_string(t) + std::to_string(u);
        SCOPED_TRACE(value);
        const Numbers family = numbers::jodi_family(value);

        // Digits of different pairs give 2 * 2 choices in two orders, eight in all, as for 12. For
        // 16 the two orders coincide and four remain.
        EXPECT_EQ(family.size(), pair_of(t) == pair_of(u) ? 4U : 8U);
        EXPECT_EQ(std::set<std::string>(family.begin(), family.end()).size(), family.size());
        for (const std::string& number : family) {
            // An assertion rather than an expectation, because the next lines read both
            // characters.
            ASSERT_EQ(number.size(), 2U) << number;
            const int x = number[0] - '0';
            const int y = number[1] - '0';
            // Comparing sets ignores the order of the digits and also covers the case where both
            // belong to one pair.
            EXPECT_EQ((std::set<int> { pair_of(x), pair_of(y) }), (std::set<int> { pair_of(t), pair_of(u) })) << number;
        }
    }
}

TEST_P(GeneratorProperties, TwoDigitPanaOfEveryTwoDigitEntry)
{
    const numbers::PanaTables tables = numbers_test::tables(GetParam());
    const std::set<std::string> panas = table_texts(tables);
    test_support::CapturedLog capture;
    int empty = 0;
    for (int n = 0; n <= 99; ++n) {
        const std::string value = std::to_string(n / 10) + std::to_string(n % 10);
        SCOPED_TRACE(value);
        const Numbers found = numbers::two_digit_pana(value, tables);

        const auto rank = [](char digit) { return digit == '0' ? 10 : digit - '0'; };
        // Nothing is found exactly when the digits fall, with 0 ranked highest: "05" is empty
        // because 10 > 5, while "50" rises and is found. Equal digits are found too.
        EXPECT_EQ(found.empty(), value[0] != value[1] && rank(value[0]) > rank(value[1]));
        empty += found.empty() ? 1 : 0;

        for (const std::string& number : found) {
            EXPECT_TRUE(panas.contains(number)) << number;
            // The entry may stand in the first two places, the last two, or the outer two, with
            // its order kept.
            const bool holds = number.substr(0, 2) == value || number.substr(1) == value
                || std::string { number[0], number[2] } == value;
            EXPECT_TRUE(holds) << number;
        }
    }
    // Of the 10 * 9 = 90 entries with two different digits, half fall: 45.
    EXPECT_EQ(empty, 45);
}

INSTANTIATE_TEST_SUITE_P(TableOrders, GeneratorProperties,
    testing::Values(numbers_test::TableOrder::start, numbers_test::TableOrder::sorted),
    [](const auto& info) { return numbers_test::order_name(info.param); });

}
