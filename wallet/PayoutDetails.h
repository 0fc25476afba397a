// How the client judges a stored payout detail ("account", "upiid", ...): the service stores "0" for none.
#pragma once

#include "platform/sys/Text.h"

#include <string_view>

namespace wallet {

// Present, for filling the payout form: not empty and not "0".
inline bool detail_present(std::string_view detail)
{
    return !detail.empty() && detail != "0";
}

// Verified, for the withdrawal choices: at least 4 characters.
inline bool detail_verified(std::string_view detail)
{
    return platform::char_count(detail) >= 4;
}

}
