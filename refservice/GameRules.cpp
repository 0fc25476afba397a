// Game-type rules. A pana is three digits written in rising order where 0 counts as the highest digit (190,
// 280, 100, 000), which makes every pana one whole number from 0 to 999.
#include "refservice/GameRules.h"

#include <array>
#include <cstdio>

namespace refservice::rules {
namespace {

// Answers questions about a bet from its game type (1 to 18), draw and number: whether it is
// offered, whether the number fits, how it is written, when it is decided and what it pays. The
// functions switch on the same type numbers, so a change to one type has to be followed through
// each switch. Panas are classified by pana_kind and reduced to one digit by ank_of, and
// validation, rates and winnings build on these two. Nothing is stored between calls.
constexpr std::array<const char*, game_type_count> names = { "Single Ank", "Jodi", "Single Pana", "Double Pana",
    "Triple Pana", "Pana Family", "SP", "DP", "Two Digit Pana", "SP MOTOR", "DP MOTOR", "Jodi Family", "Red Jodi",
    "Digit Base Jodi", "Odd Even", "Half Sangam (A)", "Half Sangam (B)", "Full Sangam" };

// Payout rates in tenths of the points staked.
constexpr int ank_rate = 95;
constexpr int jodi_rate = 950;
constexpr int digit_base_jodi_rate = 50;
constexpr int single_pana_rate = 1500;
constexpr int double_pana_rate = 3000;
constexpr int triple_pana_rate = 10000;
constexpr int half_sangam_rate = 10000;
constexpr int full_sangam_rate = 100000;

bool is_digit(std::int64_t n)
{
    return n >= 0 && n <= 9;
}
bool is_jodi(std::int64_t n)
{
    return n >= 0 && n <= 99;
}
bool is_pana(std::int64_t n)
{
    return pana_kind(n) != 0;
}

// Red jodis: the two digits are equal or differ by five.
bool is_red_jodi(std::int64_t n)
{
    // The range check comes first because the digit split below only makes sense for 0 to 99.
    if (!is_jodi(n))
        return false;
    const auto tens = n / 10;
    const auto units = n % 10;
    // Adding five modulo ten covers both directions in one test: 16 passes as 1 + 5 = 6, and 61
    // passes as (6 + 5) % 10 = 1.
    return tens == units || (tens + 5) % 10 == units;
}

int jodi_of(const DrawResult& result)
{
    // Open 123 gives 6 and close 190 gives 0, so the jodi is 60. Both panas must be declared: a
    // close pana still at -1 has ank -1 and would turn 60 into 59, which is a real jodi.
    return ank_of(result.open_pana) * 10 + ank_of(result.close_pana);
}

std::string format(const char* pattern, std::int64_t a, std::int64_t b = 0)
{
    // The casts match %lld whatever type int64_t is on the platform. Patterns with one placeholder
    // ignore the second argument.
    char text[32];
    std::snprintf(text, sizeof text, pattern, static_cast<long long>(a), static_cast<long long>(b));
    return text;
}

} // namespace

std::string game_name(int panna)
{
    // The table is indexed from 0 and game types from 1, so the order of the names must follow the
    // type numbers.
    return panna >= 1 && panna <= game_type_count ? names[panna - 1] : "";
}

bool offered_in_draw(int panna, int draw)
{
    if (panna < 1 || panna > game_type_count)
        return false;
    if (draw == open_draw)
        return true;
    if (draw != close_draw)
        return false;
    switch (panna) {
    case 2:
    case 12:
    case 13:
    case 14:
    case 16:
    case 17:
    case 18:
        return false;
    default:
        return true;
    }
}

int pana_kind(std::int64_t number)
{
    if (number < 0 || number > 999)
        return 0;
    auto rank = [](std::int64_t digit) { return digit == 0 ? 10 : digit; };
    const auto a = rank(number / 100);
    const auto b = rank(number / 10 % 10);
    const auto c = rank(number % 10);
    // 000 has to be recognised before the test below, which rejects all other numbers under 100.
    if (number == 0)
        return 3; // 000
    if (number < 100)
        return 0; // a leading 0 would rank highest, so it cannot come first
    // With 0 ranked as 10, 190 reads 1, 9, 10 and passes, while 109 reads 1, 10, 9 and is
    // rejected.
    if (a > b || b > c)
        return 0;
    if (a == b && b == c)
        return 3;
    // The ranks are in rising order here, so two equal digits must be neighbours and the first and
    // last need no comparison.
    if (a == b || b == c)
        return 2;
    return 1;
}

int ank_of(int pana)
{
    return (pana / 100 + pana / 10 % 10 + pana % 10) % 10;
}

bool valid_number(int panna, std::int64_t number)
{
    switch (panna) {
    case 1:
    case 14:
    case 15:
        return is_digit(number);
    case 2:
    case 12:
        return is_jodi(number);
    case 13:
        return is_red_jodi(number);
    case 3:
    case 7:
    case 10:
        return pana_kind(number) == 1;
    case 4:
    case 8:
    case 11:
        return pana_kind(number) == 2;
    case 5:
        return pana_kind(number) == 3;
    case 6:
    case 9:
        return is_pana(number);
    case 16:
        // The last digit is the close ank and needs no check of its own, since any digit is an
        // ank.
        return number >= 0 && number <= 9999 && is_pana(number / 10);
    case 17:
        // Here the ank comes first: 4123 is open ank 4 with close pana 123, and plain 123 means
        // open ank 0.
        return number >= 0 && number <= 9999 && is_pana(number % 1000);
    case 18:
        return number >= 0 && number <= 999'999 && is_pana(number / 1000) && is_pana(number % 1000);
    default:
        return false;
    }
}

std::string number_text(int panna, std::int64_t number)
{
    // Numbers are stored without leading zeros, so the padding puts them back: jodi 7 becomes "07"
    // and pana 0 becomes "000".
    switch (panna) {
    case 2:
    case 12:
        return format("%02lld", number);
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
        return format("%03lld", number);
    case 16:
        return format("%03lld-%lld", number / 10, number % 10);
    case 17:
        return format("%lld-%03lld", number / 1000, number % 1000);
    case 18:
        return format("%03lld-%03lld", number / 1000, number % 1000);
    default:
        return format("%lld", number);
    }
}

bool needs_close_result(int panna, int draw)
{
    // A type missing from the close draw depends on both results, so the list in offered_in_draw
    // also decides when a bet is settled. Taking a type off that list lets its open-draw bets
    // settle without the close pana.
    return draw == close_draw || !offered_in_draw(panna, close_draw);
}

int rate_tenths(int panna, std::int64_t number)
{
    switch (panna) {
    case 1:
    case 15:
        return ank_rate;
    case 2:
    case 12:
    case 13:
        return jodi_rate;
    case 14:
        return digit_base_jodi_rate;
    case 16:
    case 17:
        return half_sangam_rate;
    case 18:
        return full_sangam_rate;
    default:
        // For the pana types the rate follows the number, not the type: a Pana Family bet pays
        // 1500 tenths on 123 but 3000 on 100.
        switch (pana_kind(number)) {
        case 1:
            return single_pana_rate;
        case 2:
            return double_pana_rate;
        case 3:
            return triple_pana_rate;
        default:
            return 0;
        }
    }
}

std::int64_t winnings_paise(int panna, int draw, std::int64_t number, std::int64_t points, const DrawResult& result)
{
    const int pana = draw == close_draw ? result.close_pana : result.open_pana;
    bool won = false;
    switch (panna) {
    case 1:
    case 15:
        won = number == ank_of(pana);
        break;
    case 2:
    case 12:
    case 13:
        won = number == jodi_of(result);
        break;
    case 14:
        // Either ank wins, and a bet that matches both is still paid once.
        won = number == ank_of(result.open_pana) || number == ank_of(result.close_pana);
        break;
    case 16:
        won = number == result.open_pana * 10 + ank_of(result.close_pana);
        break;
    case 17:
        won = number == ank_of(result.open_pana) * 1000 + result.close_pana;
        break;
    case 18:
        won = number == result.open_pana * 1000 + result.close_pana;
        break;
    default:
        won = number == pana;
        break;
    }
    // Points become paise before the rate is applied, so dividing by ten loses nothing: 10 points
    // at 95 tenths give 10 * 100 * 95 / 10 = 9500 paise.
    return won ? points * 100 * rate_tenths(panna, number) / 10 : 0;
}

} // namespace refservice::rules
