// Text helpers for what a player types.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// The number of characters a player sees in UTF-8 text (code points; a stray byte counts as one).
inline std::size_t char_count(std::string_view text)
{
    std::size_t count = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

// Where the character that starts at byte `at` of UTF-8 text ends: past the bytes that continue it.
inline std::size_t char_end(std::string_view text, std::size_t at)
{
    std::size_t end = at + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        ++end;
    return end;
}

}
