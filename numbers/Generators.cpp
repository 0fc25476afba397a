// The dispatch of digit entry's rules by game type, and the joined number of the sangam game types.
#include "numbers/Generators.h"

#include "platform/log/Log.h"

#include <algorithm>

namespace numbers {

// The value is passed on unchecked. Game types 16 to 18 have no case because generate_records
// sends them to FinalValueGenerate.
std::vector<std::string> CroseNumbers(std::int32_t ANkNUmber, std::string_view value, const PanaTables& tables)
{
    switch (ANkNUmber) {
    case 6:
        return pana_family(value, tables);
    case 7:
        return panas_of_ank(value, tables.singlepanna);
    case 8:
        return panas_of_ank(value, tables.doublepanna);
    case 9:
        return two_digit_pana(value, tables);
    case 10:
        return motor_panas(value, tables.singlepanna);
    case 11:
        return motor_panas(value, tables.doublepanna);
    case 12:
        return jodi_family(value);
    case 14:
        return digit_base_jodi(value);
    case 15:
        return odd_even(value);
    default:
        platform::log::warning("No matching case for ANkNUmber.");
        return {};
    }
}

std::vector<std::string> FinalValueGenerate(std::string_view value)
{
    // The test goes byte by byte, so a non-ASCII digit that counted as one character earlier is
    // refused here. An empty text would pass, but generate_records stops on its length checks
    // first.
    if (!std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    return { std::string(value) };
}

}
