// Tests of the game-type catalogue and the start values of the number tables.
#include "markets/Catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using markets::ExtraPart;
using markets::Panel;
using markets::Table;

// Digits of a pana written in rising order where 0 counts as the highest digit.
int rank(char digit)
{
    return digit == '0' ? 10 : digit - '0';
}

bool rising(const std::string& text)
{
    return rank(text[0]) <= rank(text[1]) && rank(text[1]) <= rank(text[2]);
}

int ank(std::int32_t number)
{
    int sum = 0;
    for (char digit : std::to_string(number))
        sum += digit - '0';
    return sum % 10;
}

int distinct_digits(const std::string& text)
{
    return static_cast<int>(std::set<char>(text.begin(), text.end()).size());
}

// Every pana of three digits with the given number of different digits, written in rising order.
std::set<std::int32_t> all_panas(int distinct)
{
    std::set<std::int32_t> panas;
    for (int n = 100; n <= 999; ++n) {
        const std::string text = std::to_string(n);
        if (distinct_digits(text) == distinct && rising(text))
            panas.insert(n);
    }
    return panas;
}

struct PanaTableCase {
    const char* name;
    const std::vector<std::int32_t>& table;
    int distinct_digits;
    std::size_t group;
};

void PrintTo(const PanaTableCase& c, std::ostream* out)
{
    *out << c.name;
}

class PanaTables : public testing::TestWithParam<PanaTableCase> {};

// Each pana exactly once, in the group of its ank: a copying slip in the table breaks one of these.
TEST_P(PanaTables, HoldEveryPanaOnceGroupedByAnk)
{
    const PanaTableCase& c = GetParam();
    const std::set<std::int32_t> expected = all_panas(c.distinct_digits);
    ASSERT_EQ(c.table.size(), expected.size());
    EXPECT_EQ(std::set<std::int32_t>(c.table.begin(), c.table.end()), expected);
    for (std::size_t k = 0; k < c.table.size(); ++k)
        EXPECT_EQ(ank(c.table[k]), static_cast<int>(k / c.group)) << "entry " << k << " = " << c.table[k];
}

INSTANTIATE_TEST_SUITE_P(Tables, PanaTables,
                         testing::Values(PanaTableCase{"singlepanna", markets::singlepanna_start(), 3, 12},
                                         PanaTableCase{"doublepanna", markets::doublepanna_start(), 2, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

// The corrected entries stand where the copying errors stood, so the grid rows keep their places.
TEST(PanaTables, CorrectedEntriesStandInPlace)
{
    struct Case {
        const std::vector<std::int32_t>& table;
        std::size_t position;
        std::int32_t number;
    };
    const Case cases[] = {
        {markets::singlepanna_start(), 12 + 6, 380}, {markets::singlepanna_start(), 36 + 9, 580},
        {markets::singlepanna_start(), 48 + 9, 590}, {markets::singlepanna_start(), 96 + 5, 279},
        {markets::singlepanna_start(), 108 + 8, 450}, {markets::doublepanna_start(), 36, 400},
        {markets::doublepanna_start(), 53, 889},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.table.at(c.position), c.number) << "position " << c.position;
}

TEST(SmallTables, HoldTheirNumbers)
{
    EXPECT_EQ(markets::triple_start(), (std::vector<std::int32_t>{0, 111, 222, 333, 444, 555, 666, 777, 888, 999}));
    EXPECT_EQ(markets::singledigit_start(), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));

    const std::vector<std::int32_t>& jodi = markets::jodi_loaded();
    ASSERT_EQ(jodi.size(), 100U);
    for (std::size_t i = 0; i < jodi.size(); ++i)
        EXPECT_EQ(jodi[i], static_cast<std::int32_t>(i));

    // Red jodis: both digits equal or partners; every such jodi, ascending.
    std::vector<std::int32_t> red;
    for (int n = 0; n <= 99; ++n)
        if ((n / 10 - n % 10 + 10) % 5 == 0)
            red.push_back(n);
    EXPECT_EQ(markets::redjodi_start(), red);

    const std::vector<std::int32_t>& family = markets::pannafamily_start();
    EXPECT_EQ(family.size(), 31U);
    EXPECT_TRUE(std::ranges::is_sorted(family));
    EXPECT_EQ(family.front(), 111);
    EXPECT_EQ(family.back(), 555);
}

TEST(Catalogue, RowsOfEveryGameType)
{
    struct Row {
        std::int32_t number;
        const char* name;
        Panel panel;
        ExtraPart extra;
        Table table;
        std::int32_t zeronumber;
        bool close_draw;
    };
    const Row rows[] = {
        {1, "Single Ank", Panel::number_grid, ExtraPart::none, Table::singledigit, 1, true},
        {2, "Jodi", Panel::number_grid, ExtraPart::none, Table::jodi, 2, false},
        {3, "Single Pana", Panel::number_grid, ExtraPart::none, Table::singlepanna, 1, true},
        {4, "Double Pana", Panel::number_grid, ExtraPart::none, Table::doublepanna, 1, true},
        {5, "Triple Pana", Panel::number_grid, ExtraPart::none, Table::triple, 3, true},
        {6, "Pana Family", Panel::digit_entry, ExtraPart::none, Table::pannafamily, 1, true},
        {7, "SP", Panel::digit_entry, ExtraPart::none, Table::singlepanna, 1, true},
        {8, "DP", Panel::digit_entry, ExtraPart::none, Table::doublepanna, 1, true},
        {9, "Two Digit Pana", Panel::digit_entry, ExtraPart::none, Table::kept, 1, true},
        {10, "SP MOTOR", Panel::digit_entry, ExtraPart::none, Table::kept, 1, true},
        {11, "DP MOTOR", Panel::digit_entry, ExtraPart::none, Table::kept, 1, true},
        {12, "Jodi Family", Panel::digit_entry, ExtraPart::none, Table::kept, 1, false},
        {13, "Red Jodi", Panel::number_grid, ExtraPart::none, Table::redjodi, 1, false},
        {14, "Digit Base Jodi", Panel::digit_entry, ExtraPart::toggles, Table::kept, 1, false},
        {15, "Odd Even", Panel::digit_entry, ExtraPart::toggles, Table::kept, 1, true},
        {16, "Half Sangam (A)", Panel::digit_entry, ExtraPart::sangam, Table::kept, 1, false},
        {17, "Half Sangam (B)", Panel::digit_entry, ExtraPart::sangam, Table::kept, 1, false},
        {18, "Full Sangam", Panel::digit_entry, ExtraPart::sangam, Table::kept, 1, false},
    };
    const std::vector<std::string>& names = markets::game_type_names();
    ASSERT_EQ(names.size(), 18U);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.number);
        const markets::GameType* type = markets::find_game_type(row.number);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->number, row.number);
        EXPECT_EQ(type->name, row.name);
        EXPECT_EQ(names[static_cast<std::size_t>(row.number - 1)], row.name);
        EXPECT_EQ(type->panel, row.panel);
        EXPECT_EQ(type->extra, row.extra);
        EXPECT_EQ(type->table, row.table);
        EXPECT_EQ(type->zeronumber, row.zeronumber);
        EXPECT_EQ(type->offered_in_close_draw, row.close_draw);
        EXPECT_EQ(markets::close_draw_hides(row.number), !row.close_draw);
    }
}

TEST(Catalogue, NumbersOutsideItAreUnknownAndNeverHidden)
{
    for (std::int32_t number : {-1, 0, 19, 25}) {
        EXPECT_EQ(markets::find_game_type(number), nullptr) << number;
        EXPECT_FALSE(markets::close_draw_hides(number)) << number;
    }
}

TEST(Catalogue, UnclearHistoryNames)
{
    EXPECT_EQ(markets::unclear_game_names(),
              (std::vector<std::string>{"Single Digit ", "Jodi Digits", "Triple Panna", "SP", "DP", "Jodi Family",
                                        "Red Jodi", "Red Jodi Fa.", "Cycle Patt", "Panna Family"}));
}

TEST(Catalogue, Prompts)
{
    struct Case {
        std::int32_t number;
        std::string_view EnterAnk;
        std::string_view EnterPanan;
    };
    const Case cases[] = {
        {16, "Enter Open Pana : ", "Enter Close Ank : "},
        {17, "Enter Open ANK : ", "Enter Close Pana :"},
        {18, "Enter Open Pana : ", "Enter Close Pana :"},
        {1, "", "Enter Digit"},
        {15, "", "Enter Digit"},
        {25, "", "Enter Digit"},
    };
    for (const Case& c : cases) {
        const markets::Prompts prompts = markets::prompts_for(c.number);
        EXPECT_EQ(prompts.EnterAnk, c.EnterAnk) << c.number;
        EXPECT_EQ(prompts.EnterPanan, c.EnterPanan) << c.number;
    }
}

TEST(Catalogue, GridNumberText)
{
    struct Case {
        std::int32_t entry;
        std::int32_t zeronumber;
        const char* text;
    };
    const Case cases[] = {
        {5, 2, "05"}, {0, 2, "00"}, {99, 2, "99"}, {0, 3, "000"}, {111, 3, "111"},
        {0, 1, "0"},  {5, 1, "5"},  {123, 1, "123"}, {7, 0, "7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(markets::grid_number_text(c.entry, c.zeronumber), c.text) << c.entry << " by " << c.zeronumber;
}

}
