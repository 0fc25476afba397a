// The eighteen game types: their names, which numbers each takes, which draw offers it, when a bet on it is
// decided and what it pays.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace refservice::rules {

inline constexpr int game_type_count = 18;
inline constexpr int open_draw = 1;
inline constexpr int close_draw = 2;

// "Single Ank" for 1 to "Full Sangam" for 18; empty for any other number.
std::string game_name(int panna);

// The close draw leaves out the game types whose number needs the open result still to come.
bool offered_in_draw(int panna, int draw);

// Is `number` a number one can bet on in this game type? (A pana 000 is the number 0; sangam numbers join
// their parts: Half Sangam (A) 1234 is open pana 123 and close ank 4.)
bool valid_number(int panna, std::int64_t number);

// The number as the bet history writes it: jodis with two digits, panas with three, sangams with a dash.
std::string number_text(int panna, std::int64_t number);

// 1 single pana, 2 double pana, 3 triple pana, 0 not a pana.
int pana_kind(std::int64_t number);
// The ank of a pana: the last digit of its digit sum.
int ank_of(int pana);

// A market's result of one day: the open pana, and the close pana once declared.
struct DrawResult {
    int open_pana = -1;
    int close_pana = -1;
};

// Does a bet wait for the close result? Jodis and sangams do, and so does every close-draw bet.
bool needs_close_result(int panna, int draw);

// The winnings of a bet once the results it waits for are declared, in paise (0 for a losing bet). Every
// winning bet pays its points times the rate of its game type; the stake is not returned on top.
std::int64_t winnings_paise(int panna, int draw, std::int64_t number, std::int64_t points, const DrawResult& result);

// The rate of a game type for a winning number, in tenths (95 for 9.5 times the points).
int rate_tenths(int panna, std::int64_t number);

} // namespace refservice::rules
