// Reading a text as a whole number the way digit entry does: decimal digits with an optional minus sign, nothing else.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>

namespace numbers {

// The number the whole of `text` spells, or nothing when it is empty, holds anything else, or does not fit T.
template<typename T>
std::optional<T> read_whole_number(std::string_view text)
{
    T value {};
    const char* end = text.data() + text.size();
    auto [stop, failure] = std::from_chars(text.data(), end, value);
    if (text.empty() || failure != std::errc {} || stop != end)
        return std::nullopt;
    return value;
}

}
