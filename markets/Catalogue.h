// The game-type catalogue and the start values of the number tables that betting and generation share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace markets {

// The betting panel a game type opens: the number grid (`BettingNumberPanel`) or digit entry (`BettingAnkPanel`).
enum class Panel { number_grid, digit_entry };

// The extra part shown inside digit entry: `OddEvenPanel`, with the two toggles, for game types 14 and 15;
// `SamgamPanel` for 16 to 18.
enum class ExtraPart { none, toggles, sangam };

// The table that choosing a game type hands to the betting panel as `activearray`; `kept` leaves the table of
// the game type chosen before.
enum class Table { kept, singledigit, jodi, singlepanna, doublepanna, triple, pannafamily, redjodi };

// One row of the catalogue.
struct GameType {
    std::int32_t number;        // the game-type number, `ANkNUmber`
    std::string_view name;      // the name the bet history shows
    Panel panel;                // which betting panel it opens
    ExtraPart extra;            // the extra part of digit entry it shows
    Table table;                // the table it hands to the betting panel
    std::int32_t zeronumber;    // how the grid writes its numbers: 2 two digits, 3 three digits, 1 plain
    bool offered_in_close_draw; // whether the game menu keeps it when only the close draw is left
};

inline constexpr std::int32_t first_game_type = 1;
inline constexpr std::int32_t last_game_type = 18;

// The catalogue row of a game-type number, or nullptr for a number outside 1 to 18.
const GameType* find_game_type(std::int32_t number);

// The 18 game-type names, index = number - 1 ("Single Ank" at 0 to "Full Sangam" at 17).
const std::vector<std::string>& game_type_names();

// The ten names the unclear-wallet history uses, index = number - 1.
const std::vector<std::string>& unclear_game_names();

// Whether `MarketBetting::OpenMarketHide` hides a menu entry of this number: 2, 12, 13, 14, 16, 17 and 18.
// Numbers outside the catalogue are not hidden.
bool close_draw_hides(std::int32_t number);

// The texts of the prompt labels `EnterAnk` and `EnterPanan` after choosing a game type (any number, as
// `ManageBettingPanel::getumber` resets them for every value).
struct Prompts {
    std::string_view EnterAnk;
    std::string_view EnterPanan;
};
Prompts prompts_for(std::int32_t number);

// What the two toggles say they choose for a game type that shows them: the two halves its generator makes.
struct ToggleTexts {
    std::string_view toggle1;
    std::string_view toggle2;
};
ToggleTexts toggles_for(std::int32_t number);

// Label 0 of a grid row, as `ManageBettingPanel::MarketShow` writes a table entry by `zeronumber`.
std::string grid_number_text(std::int32_t entry, std::int32_t zeronumber);

// Start values of the class-level tables of `ManageBettingPanel`.
const std::vector<std::int32_t>& singlepanna_start(); // 120 single panas, twelve per ank 0 to 9
const std::vector<std::int32_t>& doublepanna_start(); // 90 double panas, nine per ank 0 to 9
const std::vector<std::int32_t>& triple_start();      // 0 (000), 111, ... 999

// Start values of the tables each `ManageBettingPanel` holds itself.
const std::vector<std::int32_t>& singledigit_start(); // 1 to 9, then 0
const std::vector<std::int32_t>& jodi_loaded();       // 0 to 99, as the panel fills `jodi` when it is loaded
const std::vector<std::int32_t>& pannafamily_start(); // the 31 family heads
const std::vector<std::int32_t>& redjodi_start();     // the 20 jodis whose digits are equal or partners

}
