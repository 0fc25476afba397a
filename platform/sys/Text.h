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

}
