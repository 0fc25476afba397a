// Reading what a player typed as an amount of rupees.
#pragma once

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace wallet {

// The 32-bit float the whole of `text` spells (digits, a point, an exponent, a leading minus), or nothing when it
// is empty, holds anything else, or is not finite.
inline std::optional<float> read_amount(std::string_view text)
{
    float value = 0;
    const char* end = text.data() + text.size();
    auto [stop, failure] = std::from_chars(text.data(), end, value);
    if (text.empty() || failure != std::errc {} || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}
