// The rules that turn what digit entry holds into the numbers to bet on, one function per game type's rule.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace numbers {

// The live pana tables (`ManageBettingPanel::singlepanna`, `doublepanna`, `triple`) in the order they have at the
// time of the call: the number grid sorts them in place, and the rules return matches in table order.
struct PanaTables {
    std::span<const std::int32_t> singlepanna;
    std::span<const std::int32_t> doublepanna;
    std::span<const std::int32_t> triple;
};

// `GetNumber::CroseNumbers`: the rule of game type `ANkNUmber` applied to `value` (the digit field, or the
// toggle choice in decimal for 14 and 15). The numbers come in the order the rule makes them, repeats
// included. A game type without a rule logs the warning "No matching case for ANkNUmber." and gives nothing.
std::vector<std::string> CroseNumbers(std::int32_t ANkNUmber, std::string_view value, const PanaTables& tables);

// `GetNumber::FinalValueGenerate`, the sangam game types 16 to 18: `value` alone when it is all decimal
// digits, else nothing.
std::vector<std::string> FinalValueGenerate(std::string_view value);

// The branch of CroseNumbers for game type 6, Pana Family: the panas of the three pana tables made of the
// typed digits and their partners, filtered as the family's kind demands. Writes its "Same digits found"
// lines to the diagnostic stream. A value that is not a whole number from 0 to 999 gives nothing.
std::vector<std::string> pana_family(std::string_view value, const PanaTables& tables);

// The branch of CroseNumbers for game type 12, Jodi Family: the relatives of the typed jodi, each text once.
// Writes the line "x t x u x T x U" to the diagnostic stream. A value that is not a whole number from 0 to 99
// gives nothing.
std::vector<std::string> jodi_family(std::string_view value);

// The branches of CroseNumbers for game types 7 (SP, on `singlepanna`) and 8 (DP, on `doublepanna`): the
// entries whose digit sum ends in the digit `value`.
std::vector<std::string> panas_of_ank(std::string_view value, std::span<const std::int32_t> table);

// The branch of CroseNumbers for game type 9, Two Digit Pana: the panas of the three tables that hold the two
// typed digits in the typed order. Logs "<number> matched." for each single pana it takes.
std::vector<std::string> two_digit_pana(std::string_view value, const PanaTables& tables);

// The branches of CroseNumbers for game types 10 (SP MOTOR, on `singlepanna`) and 11 (DP MOTOR, on
// `doublepanna`): the entries made only of characters of `value`.
std::vector<std::string> motor_panas(std::string_view value, std::span<const std::int32_t> table);

// The branch of CroseNumbers for game type 14, Digit Base Jodi: 1 to 5 for the choice 1, else 6 to 9 and 0.
std::vector<std::string> digit_base_jodi(std::string_view value);

// The branch of CroseNumbers for game type 15, Odd Even: the odd digits for the choice 1, else the even ones.
std::vector<std::string> odd_even(std::string_view value);

}
