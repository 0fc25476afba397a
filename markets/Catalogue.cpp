// The game-type catalogue and the start values of the number tables.
#include "markets/Catalogue.h"

#include <array>
#include <numeric>

namespace markets {
namespace {

// Keeps the fixed facts about the game types and the starting number tables, and answers lookups
// on them. Row lookup, the name list and the close-draw test read the same catalogue, so an edit
// to a row reaches all three, while prompts and toggle texts are chosen by number in their own
// functions. The number tables are built on first call and handed out by const reference, so code
// that wants to sort or change one needs its own copy.
constexpr std::array<GameType, 18> catalogue { {
    { 1, "Single Ank", Panel::number_grid, ExtraPart::none, Table::singledigit, 1, true },
    { 2, "Jodi", Panel::number_grid, ExtraPart::none, Table::jodi, 2, false },
    { 3, "Single Pana", Panel::number_grid, ExtraPart::none, Table::singlepanna, 1, true },
    { 4, "Double Pana", Panel::number_grid, ExtraPart::none, Table::doublepanna, 1, true },
    { 5, "Triple Pana", Panel::number_grid, ExtraPart::none, Table::triple, 3, true },
    { 6, "Pana Family", Panel::digit_entry, ExtraPart::none, Table::pannafamily, 1, true },
    { 7, "SP", Panel::digit_entry, ExtraPart::none, Table::singlepanna, 1, true },
    { 8, "DP", Panel::digit_entry, ExtraPart::none, Table::doublepanna, 1, true },
    { 9, "Two Digit Pana", Panel::digit_entry, ExtraPart::none, Table::kept, 1, true },
    { 10, "SP MOTOR", Panel::digit_entry, ExtraPart::none, Table::kept, 1, true },
    { 11, "DP MOTOR", Panel::digit_entry, ExtraPart::none, Table::kept, 1, true },
    { 12, "Jodi Family", Panel::digit_entry, ExtraPart::none, Table::kept, 1, false },
    { 13, "Red Jodi", Panel::number_grid, ExtraPart::none, Table::redjodi, 1, false },
    { 14, "Digit Base Jodi", Panel::digit_entry, ExtraPart::toggles, Table::kept, 1, false },
    { 15, "Odd Even", Panel::digit_entry, ExtraPart::toggles, Table::kept, 1, true },
    { 16, "Half Sangam (A)", Panel::digit_entry, ExtraPart::sangam, Table::kept, 1, false },
    { 17, "Half Sangam (B)", Panel::digit_entry, ExtraPart::sangam, Table::kept, 1, false },
    { 18, "Full Sangam", Panel::digit_entry, ExtraPart::sangam, Table::kept, 1, false },
} };

}

const GameType* find_game_type(std::int32_t number)
{
    // The range test comes before the subtraction, because 0 would otherwise become -1 and turn
    // into a huge index in the cast.
    if (number < first_game_type || number > last_game_type)
        return nullptr;
    // The row's own number is not compared, so row n has to stay at index n - 1: number 14 reads
    // index 13, "Digit Base Jodi". A row added or moved must keep this order, and last_game_type
    // must keep matching the array's length.
    return &catalogue[static_cast<std::size_t>(number - first_game_type)];
}

const std::vector<std::string>& game_type_names()
{
    // The lambda runs once, on the first call, and copies each name into a std::string. Later
    // calls return the same vector, so references to it stay valid.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const GameType& row : catalogue)
            list.emplace_back(row.name);
        return list;
    }();
    return names;
}

const std::vector<std::string>& unclear_game_names()
{
    // These numbers are not catalogue numbers: 3 is "Triple Panna" here but "Single Pana" in the
    // catalogue. A number from one list must not be looked up in the other.
    static const std::vector<std::string> names {
        "Single Digit ",
        "Jodi Digits",
        "Triple Panna",
        "SP",
        "DP",
        "Jodi Family",
        "Red Jodi",
        "Red Jodi Fa.",
        "Cycle Patt",
        "Panna Family",
    };
    return names;
}

bool close_draw_hides(std::int32_t number)
{
    const GameType* row = find_game_type(number);
    // The null test comes first, so a number outside the catalogue answers false and is never
    // dereferenced. Number 2 has offered_in_close_draw false and is hidden; number 1 has it true
    // and stays.
    return row != nullptr && !row->offered_in_close_draw;
}

Prompts prompts_for(std::int32_t number)
{
    // Only the three sangam types ask for two entries. Other values, even those outside the
    // catalogue, get an empty first prompt, which wipes the text left by a sangam type chosen
    // before.
    switch (number) {
    case 16:
        return { "Enter Open Pana : ", "Enter Close Ank : " };
    case 17:
        return { "Enter Open ANK : ", "Enter Close Pana :" };
    case 18:
        return { "Enter Open Pana : ", "Enter Close Pana :" };
    default:
        return { "", "Enter Digit" };
    }
}

ToggleTexts toggles_for(std::int32_t number)
{
    // Only 14 is tested, so 15 and every other number get the odd and even texts. Callers use the
    // result only for types whose extra part is toggles.
    if (number == 14)
        return { "1 2 3 4 5", "6 7 8 9 0" };
    return { "Odd  1 3 5 7 9", "Even  0 2 4 6 8" };
}

std::string grid_number_text(std::int32_t entry, std::int32_t zeronumber)
{
    std::string text = std::to_string(entry);
    // Only 2 and 3 ask for padding; other values give width 0 and the plain number. Entry 5
    // becomes "05" with 2, "005" with 3 and "5" with 1.
    const std::size_t width = zeronumber == 2 ? 2 : zeronumber == 3 ? 3 : 0;
    // Sizes are unsigned, so the subtraction would wrap for a text longer than the width. With
    // this test 123 at width 2 stays "123".
    if (text.size() < width)
        text.insert(0, width - text.size(), '0');
    return text;
}

// The ank of a pana is the last digit of its digit sum: 127 adds up to 10 and belongs to ank 0,
// 128 adds up to 11 and belongs to ank 1. The entry at index i therefore has ank i / 12. Within a
// group the values don't strictly rise (479 stands before 460), so the table can't be searched as
// a sorted one.
const std::vector<std::int32_t>& singlepanna_start()
{
    // Each single pana once, its digits rising with 0 counted highest, twelve per ank 0 to 9.
    static const std::vector<std::int32_t> table {
        127,
        136,
        145,
        190,
        235,
        280,
        370,
        479,
        460,
        569,
        389,
        578,
        128,
        137,
        146,
        236,
        245,
        290,
        380,
        470,
        489,
        560,
        678,
        579,
        129,
        138,
        147,
        156,
        237,
        246,
        345,
        390,
        480,
        570,
        589,
        679,
        120,
        139,
        148,
        157,
        238,
        247,
        256,
        346,
        490,
        580,
        670,
        689,
        130,
        149,
        158,
        167,
        239,
        248,
        257,
        347,
        356,
        590,
        680,
        789,
        140,
        159,
        168,
        230,
        249,
        258,
        267,
        348,
        357,
        456,
        690,
        780,
        123,
        150,
        169,
        178,
        240,
        259,
        268,
        349,
        358,
        457,
        367,
        790,
        124,
        160,
        179,
        250,
        269,
        278,
        340,
        359,
        368,
        458,
        467,
        890,
        125,
        134,
        170,
        189,
        260,
        279,
        350,
        369,
        378,
        459,
        567,
        468,
        126,
        135,
        180,
        234,
        270,
        289,
        360,
        379,
        450,
        469,
        478,
        568,
    };
    return table;
}

// Groups follow the same digit-sum rule, here with i / 9 as the ank: 550 adds up to 10 and opens
// ank 0, and 100 adds up to 1 and opens ank 1 at index 9. The values inside a group are not in
// numeric order.
const std::vector<std::int32_t>& doublepanna_start()
{
    // Each double pana once, written like the single panas, nine per ank 0 to 9.
    static const std::vector<std::int32_t> table {
        550,
        668,
        244,
        299,
        226,
        488,
        677,
        118,
        334,
        100,
        119,
        155,
        227,
        335,
        344,
        399,
        588,
        669,
        200,
        110,
        228,
        255,
        336,
        499,
        660,
        688,
        778,
        300,
        166,
        229,
        337,
        355,
        445,
        599,
        779,
        788,
        400,
        112,
        220,
        266,
        338,
        446,
        455,
        699,
        770,
        500,
        113,
        122,
        177,
        339,
        366,
        447,
        799,
        889,
        600,
        114,
        277,
        330,
        448,
        466,
        556,
        880,
        899,
        700,
        115,
        133,
        188,
        223,
        377,
        449,
        557,
        566,
        800,
        116,
        224,
        233,
        288,
        440,
        477,
        558,
        990,
        900,
        117,
        144,
        199,
        225,
        388,
        559,
        577,
        667,
    };
    return table;
}

// The first entry is the pana 000 held as the integer 0. Its leading zeros come back only when it
// is written three digits wide, as the catalogue's zeronumber 3 for "Triple Pana" asks.
const std::vector<std::int32_t>& triple_start()
{
    static const std::vector<std::int32_t> table { 0, 111, 222, 333, 444, 555, 666, 777, 888, 999 };
    return table;
}

// 0 comes last, as it counts highest in the panas too, so an index is not its digit: index 0 holds
// 1 and index 9 holds 0.
const std::vector<std::int32_t>& singledigit_start()
{
    static const std::vector<std::int32_t> table { 1, 2, 3, 4, 5, 6, 7, 8, 9, 0 };
    return table;
}

const std::vector<std::int32_t>& jodi_loaded()
{
    static const std::vector<std::int32_t> table = [] {
        std::vector<std::int32_t> list(100);
        // Counts up from 0, so each index equals its value. The jodi 07 is held as 7 and gets its
        // zero back from the two-digit width of catalogue row 2.
        std::iota(list.begin(), list.end(), 0);
        return list;
    }();
    return table;
}

// Each head uses only the digits 1 to 5, and they never fall from left to right, as in 112 or 245.
const std::vector<std::int32_t>& pannafamily_start()
{
    static const std::vector<std::int32_t> table {
        111,
        112,
        113,
        114,
        115,
        122,
        123,
        124,
        125,
        133,
        134,
        135,
        144,
        155,
        222,
        223,
        224,
        225,
        233,
        234,
        235,
        244,
        245,
        255,
        333,
        334,
        335,
        444,
        445,
        455,
        555,
    };
    return table;
}

// Partners are digits five apart: 16 pairs 1 with 6, and 61 is its reverse. Ten entries have equal
// digits and ten have partners.
const std::vector<std::int32_t>& redjodi_start()
{
    // 0 and 5 stand for 00 and 05.
    static const std::vector<std::int32_t> table {
        0,
        5,
        11,
        16,
        22,
        27,
        33,
        38,
        44,
        49,
        50,
        55,
        61,
        66,
        72,
        77,
        83,
        88,
        94,
        99,
    };
    return table;
}

}
