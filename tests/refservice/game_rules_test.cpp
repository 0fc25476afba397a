// The game-type rules the service decides bets by.
#include "refservice/GameRules.h"

#include <gtest/gtest.h>

namespace rules = refservice::rules;

// A pana is read as three digits with leading zeros, so 50 means 050. Kind 0 is not a pana; kinds
// 1, 2 and 3 have three different digits, two alike, or three alike.
TEST(GameRules, PanasAreTheNumbersWithDigitsInRisingOrderZeroHighest)
{
    int kinds[4] = {};
    // The result of pana_kind indexes a four-element array, so the function has to stay within 0
    // to 3 for the whole range.
    for (int n = 0; n <= 999; ++n)
        ++kinds[rules::pana_kind(n)];
    // Three different digits have one rising order, so the count is the ways to choose 3 of 10
    // digits: 120. A pair plus another digit gives 10 * 9 = 90.
    EXPECT_EQ(kinds[1], 120); // every single pana, including 279, 380, 580 and 590 that the client's table lacks
    EXPECT_EQ(kinds[2], 90);
    EXPECT_EQ(kinds[3], 10);
    // Zero ranks above nine: 190 and 280 rise, while 109 and 050 have a zero before a smaller
    // digit. 1000 is out of range and gets 0.
    const struct {
        int number;
        int kind;
    } cases[] = { { 190, 1 }, { 280, 1 }, { 100, 2 }, { 550, 2 }, { 0, 3 }, { 777, 3 }, { 109, 0 }, { 50, 0 },
        { 321, 0 }, { 1000, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(rules::pana_kind(c.number), c.kind) << c.number;
}

TEST(GameRules, NumbersEachGameTypeTakes)
{
    // Combined games pack their parts into one integer. For 16, 1234 is pana 123 and digit 4; for
    // 17, 4123 is digit 4 and pana 123. For 18, 456 means 000456, so its first pana is 000.
    const struct {
        int panna;
        long long number;
        bool valid;
    } cases[] = {
        { 1, 0, true },
        { 1, 10, false },
        { 2, 5, true },
        { 2, 100, false },
        { 3, 123, true },
        { 3, 112, false },
        { 4, 112, true },
        { 4, 123, false },
        { 5, 0, true },
        { 5, 112, false },
        { 6, 555, true },
        { 9, 190, true },
        { 10, 379, true },
        { 11, 100, true },
        { 12, 99, true },
        { 13, 16, true },
        { 13, 17, false },
        { 14, 9, true },
        { 15, 4, true },
        { 16, 1234, true },
        { 16, 1324, false },
        { 17, 4123, true },
        { 17, 4132, false },
        { 18, 123456, true },
        { 18, 123465, false },
        { 18, 456, true },
        { 19, 1, false },
        { 1, -1, false },
        { 7, 123, true },
        { 8, 123, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(rules::valid_number(c.panna, c.number), c.valid) << c.panna << " " << c.number;
}

TEST(GameRules, CloseDrawLeavesOutTheGamesThatNeedTheOpenResultToCome)
{
    for (int panna = 1; panna <= 18; ++panna) {
        EXPECT_TRUE(rules::offered_in_draw(panna, rules::open_draw)) << panna;
        // Game 15 stays in the close draw although its neighbours 14 and 16 do not.
        const bool left_out = panna == 2 || panna == 12 || panna == 13 || panna == 14 || panna >= 16;
        EXPECT_EQ(rules::offered_in_draw(panna, rules::close_draw), !left_out) << panna;
    }
    EXPECT_FALSE(rules::offered_in_draw(0, rules::open_draw));
    EXPECT_FALSE(rules::offered_in_draw(1, 3));
}

// Result 123-68-459: open pana 123 (ank 6), close pana 459 (ank 8), jodi 68. 10 points staked on each bet.
TEST(GameRules, WinningsAtTheDocumentedRates)
{
    // The open pana comes first. So 1238 in game 16 is open pana 123 with close ank 8, and 459123
    // in game 18 loses because its panas are swapped.
    const rules::DrawResult result { 123, 459 };
    const struct {
        int panna;
        int draw;
        long long number;
        long long rupees;
    } cases[] = {
        { 1, 1, 6, 95 },
        { 1, 2, 8, 95 },
        { 1, 1, 8, 0 },
        { 15, 1, 6, 95 },
        { 2, 1, 68, 950 },
        { 12, 1, 68, 950 },
        { 13, 1, 16, 0 },
        { 14, 1, 8, 50 },
        { 3, 1, 123, 1500 },
        { 3, 2, 459, 1500 },
        { 3, 2, 123, 0 },
        { 7, 1, 123, 1500 },
        { 16, 1, 1238, 10000 },
        { 17, 1, 6459, 10000 },
        { 18, 1, 123459, 100000 },
        { 18, 1, 459123, 0 },
        { 6, 1, 123, 1500 },
    };
    // The table is in rupees and the function answers in paise: 95 rupees must come back as 9500.
    for (const auto& c : cases)
        EXPECT_EQ(rules::winnings_paise(c.panna, c.draw, c.number, 10, result), c.rupees * 100)
            << c.panna << " " << c.draw << " " << c.number;
    // A double and a triple pana show the higher rates: 10 points give 3000 rupees on 100 and
    // 10000 on 777.
    const rules::DrawResult doubles { 100, 777 };
    EXPECT_EQ(rules::winnings_paise(4, 1, 100, 10, doubles), 3000 * 100);
    EXPECT_EQ(rules::winnings_paise(5, 2, 777, 10, doubles), 10000 * 100);
    EXPECT_EQ(rules::winnings_paise(9, 2, 777, 10, doubles), 10000 * 100);
}

TEST(GameRules, NumberTextsOfTheBetHistory)
{
    // The integer has lost its leading zeros, so the text restores them by game type: 5 becomes 05
    // in game 2 but stays 5 in game 13.
    EXPECT_EQ(rules::number_text(2, 5), "05");
    EXPECT_EQ(rules::number_text(5, 0), "000");
    EXPECT_EQ(rules::number_text(16, 1234), "123-4");
    EXPECT_EQ(rules::number_text(17, 4123), "4-123");
    EXPECT_EQ(rules::number_text(18, 123456), "123-456");
    EXPECT_EQ(rules::number_text(13, 5), "5");
}
