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

class PanaTables : public testing::TestWithParam<PanaTableCase> { };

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
    testing::Values(PanaTableCase { "singlepanna", markets::singlepanna_start(), 3, 12 },
        PanaTableCase { "doublepanna", markets::doublepanna_start(), 2, 9 }),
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
        { markets::singlepanna_start(), 12 + 6, 380 },
        { markets::singlepanna_start(), 36 + 9, 580 },
        { markets::singlepanna_start(), 48 + 9, 590 },
        { markets::singlepanna_start(), 96 + 5, 279 },
        { markets::singlepanna_start(), 108 + 8, 450 },
        { markets::doublepanna_start(), 36, 400 },
        { markets::doublepanna_start(), 53, 889 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.table.at(c.position), c.number) << "position " << c.position;
}

TEST(SmallTables, HoldTheirNumbers)
{
    EXPECT_EQ(markets::triple_start(), (std::vector<std::int32_t> { 0, 111, 222, 333, 444, 555, 666, 777, 888, 999 }));
    EXPECT_EQ(markets::singledigit_start(), (std::vector<std::int32_t> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 0 }));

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

// What the game says each game type is, in its own words rather than the catalogue's: how the player picks the
// numbers, what the numbers of the table it hands the betting panel are, and which draws its bet needs.
enum class Pick {
    grid,           // points typed against every number of its table
    typed_digits,   // digits typed, from which a rule makes the numbers
    toggles,        // a two-way choice of the toggles, from which a rule makes the numbers
    open_and_close, // an open value and a close value, joined into one number
};

enum class Numbers { none, ank, jodi, red_jodi, single_pana, double_pana, triple_pana, family_head };

// A jodi or a sangam joins the open draw's result to the close draw's, so it cannot be played once only the close
// draw is left.
enum class Draws { either, both };

struct GameTypeFacts {
    std::int32_t number;
    const char* name;
    Pick pick;
    Numbers numbers; // of the table it hands the betting panel; none when the panel keeps the one it had
    Draws draws;
};

const GameTypeFacts game_types[] = {
    { 1, "Single Ank", Pick::grid, Numbers::ank, Draws::either },
    { 2, "Jodi", Pick::grid, Numbers::jodi, Draws::both },
    { 3, "Single Pana", Pick::grid, Numbers::single_pana, Draws::either },
    { 4, "Double Pana", Pick::grid, Numbers::double_pana, Draws::either },
    { 5, "Triple Pana", Pick::grid, Numbers::triple_pana, Draws::either },
    { 6, "Pana Family", Pick::typed_digits, Numbers::family_head, Draws::either },
    { 7, "SP", Pick::typed_digits, Numbers::single_pana, Draws::either },
    { 8, "DP", Pick::typed_digits, Numbers::double_pana, Draws::either },
    { 9, "Two Digit Pana", Pick::typed_digits, Numbers::none, Draws::either },
    { 10, "SP MOTOR", Pick::typed_digits, Numbers::none, Draws::either },
    { 11, "DP MOTOR", Pick::typed_digits, Numbers::none, Draws::either },
    { 12, "Jodi Family", Pick::typed_digits, Numbers::none, Draws::both },
    { 13, "Red Jodi", Pick::grid, Numbers::red_jodi, Draws::both },
    { 14, "Digit Base Jodi", Pick::toggles, Numbers::none, Draws::both },
    { 15, "Odd Even", Pick::toggles, Numbers::none, Draws::either },
    { 16, "Half Sangam (A)", Pick::open_and_close, Numbers::none, Draws::both },
    { 17, "Half Sangam (B)", Pick::open_and_close, Numbers::none, Draws::both },
    { 18, "Full Sangam", Pick::open_and_close, Numbers::none, Draws::both },
};

std::string three_digits(std::int32_t number)
{
    std::string text = std::to_string(number);
    return std::string(3 - std::min<std::size_t>(text.size(), 3), '0') + text;
}

// Whether a number is one of its kind; a pana is written with its digits rising, 0 counted highest.
bool is(Numbers kind, std::int32_t number)
{
    const std::string pana = three_digits(number);
    switch (kind) {
    case Numbers::ank:
        return number >= 0 && number <= 9;
    case Numbers::jodi:
        return number >= 0 && number <= 99;
    case Numbers::red_jodi: // both digits equal, or partners (they differ by 5)
        return number >= 0 && number <= 99 && (number / 10 - number % 10 + 10) % 5 == 0;
    case Numbers::single_pana:
        return number >= 0 && number <= 999 && rising(pana) && distinct_digits(pana) == 3;
    case Numbers::double_pana:
        return number >= 0 && number <= 999 && rising(pana) && distinct_digits(pana) == 2;
    case Numbers::triple_pana:
        return number >= 0 && number <= 999 && distinct_digits(pana) == 1;
    case Numbers::family_head: // the family's pana written with digits 1 to 5 only, in rising order
        return number >= 111 && number <= 555 && rising(pana)
            && std::ranges::all_of(pana, [](char digit) { return digit >= '1' && digit <= '5'; });
    case Numbers::none:
        return false;
    }
    return false;
}

// A number as the grid shows it: jodis with two digits and panas with three (000), red jodis and anks plainly.
std::string written(Numbers kind, std::int32_t number)
{
    switch (kind) {
    case Numbers::jodi:
        return three_digits(number).substr(1);
    case Numbers::single_pana:
    case Numbers::double_pana:
    case Numbers::triple_pana:
    case Numbers::family_head:
        return three_digits(number);
    default:
        return std::to_string(number);
    }
}

const std::vector<std::int32_t>* start_values(Table table)
{
    switch (table) {
    case Table::singledigit:
        return &markets::singledigit_start();
    case Table::jodi:
        return &markets::jodi_loaded();
    case Table::singlepanna:
        return &markets::singlepanna_start();
    case Table::doublepanna:
        return &markets::doublepanna_start();
    case Table::triple:
        return &markets::triple_start();
    case Table::pannafamily:
        return &markets::pannafamily_start();
    case Table::redjodi:
        return &markets::redjodi_start();
    case Table::kept:
        return nullptr;
    }
    return nullptr;
}

// Each row of the catalogue follows from what its game type is, so a slip in a row fails here.
TEST(Catalogue, EveryGameTypeIsWhatTheGameSaysItIs)
{
    const std::vector<std::string>& names = markets::game_type_names();
    ASSERT_EQ(names.size(), std::size(game_types));
    for (const GameTypeFacts& facts : game_types) {
        SCOPED_TRACE(facts.name);
        const markets::GameType* type = markets::find_game_type(facts.number);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->number, facts.number);
        EXPECT_EQ(type->name, facts.name);
        EXPECT_EQ(names[static_cast<std::size_t>(facts.number - 1)], facts.name);

        EXPECT_EQ(type->panel, facts.pick == Pick::grid ? Panel::number_grid : Panel::digit_entry);
        const ExtraPart extra = facts.pick == Pick::toggles ? ExtraPart::toggles
            : facts.pick == Pick::open_and_close            ? ExtraPart::sangam
                                                            : ExtraPart::none;
        EXPECT_EQ(type->extra, extra);
        EXPECT_EQ(type->offered_in_close_draw, facts.draws == Draws::either);
        EXPECT_EQ(markets::close_draw_hides(facts.number), facts.draws == Draws::both);

        const std::vector<std::int32_t>* table = start_values(type->table);
        if (facts.numbers == Numbers::none) {
            EXPECT_EQ(table, nullptr) << "the panel keeps the table it had";
            EXPECT_EQ(markets::grid_number_text(7, type->zeronumber), "7") << "a kept table is written plainly";
            continue;
        }
        ASSERT_NE(table, nullptr);
        for (std::int32_t entry : *table) {
            EXPECT_TRUE(is(facts.numbers, entry)) << entry;
            EXPECT_EQ(markets::grid_number_text(entry, type->zeronumber), written(facts.numbers, entry));
        }
        if (facts.pick == Pick::grid) {
            std::set<std::int32_t> every;
            for (std::int32_t n = 0; n <= 999; ++n) {
                if (is(facts.numbers, n))
                    every.insert(n);
            }
            EXPECT_EQ(std::set<std::int32_t>(table->begin(), table->end()), every) << "a row for every number";
        }
    }
}

TEST(Catalogue, NumbersOutsideItAreUnknownAndNeverHidden)
{
    for (std::int32_t number : { -1, 0, 19, 25 }) {
        EXPECT_EQ(markets::find_game_type(number), nullptr) << number;
        EXPECT_FALSE(markets::close_draw_hides(number)) << number;
    }
}

TEST(Catalogue, UnclearHistoryNames)
{
    EXPECT_EQ(markets::unclear_game_names(),
        (std::vector<std::string> { "Single Digit ", "Jodi Digits", "Triple Panna", "SP", "DP", "Jodi Family",
            "Red Jodi", "Red Jodi Fa.", "Cycle Patt", "Panna Family" }));
}

TEST(Catalogue, Prompts)
{
    struct Case {
        std::int32_t number;
        std::string_view EnterAnk;
        std::string_view EnterPanan;
    };
    const Case cases[] = {
        { 16, "Enter Open Pana : ", "Enter Close Ank : " },
        { 17, "Enter Open ANK : ", "Enter Close Pana :" },
        { 18, "Enter Open Pana : ", "Enter Close Pana :" },
        { 1, "", "Enter Digit" },
        { 15, "", "Enter Digit" },
        { 25, "", "Enter Digit" },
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
        { 5, 2, "05" },
        { 0, 2, "00" },
        { 99, 2, "99" },
        { 0, 3, "000" },
        { 111, 3, "111" },
        { 0, 1, "0" },
        { 5, 1, "5" },
        { 123, 1, "123" },
        { 7, 0, "7" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(markets::grid_number_text(c.entry, c.zeronumber), c.text) << c.entry << " by " << c.zeronumber;
}

}
