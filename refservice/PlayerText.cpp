// Code points are read from UTF-8 one at a time; the rules name them by their Unicode values.
#include "refservice/PlayerText.h"

#include <cstdio>

namespace refservice {
namespace {

// The code point that starts at `at` and its length in bytes; nothing when the bytes there are not UTF-8.
struct Decoded {
    std::uint32_t code = 0;
    std::size_t length = 0;
};

std::optional<Decoded> decode_at(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return Decoded { lead, 1 };
    std::size_t extra = 0;
    std::uint32_t code = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        code = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (at + extra >= text.size())
        return std::nullopt;
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        code = (code << 6) | (next & 0x3F);
    }
    const std::uint32_t minimum = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    return Decoded { code, extra + 1 };
}

// Spaces of every width, and the characters that take no room at all.
bool spacing_or_invisible(std::uint32_t code)
{
    return code == 0x20 || code == 0xA0 || code == 0xAD || code == 0x1680 || code == 0x180E
        || (code >= 0x2000 && code <= 0x200D) || code == 0x202F || code == 0x205F || code == 0x2060 || code == 0x3000
        || code == 0xFEFF;
}

} // namespace

bool hidden_control(std::uint32_t code)
{
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x061C || code == 0x200E || code == 0x200F
        || (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

bool valid_utf8(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const auto decoded = decode_at(text, at);
        if (!decoded)
            return false;
        at += decoded->length;
    }
    return true;
}

bool plain_text(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const auto decoded = decode_at(text, at);
        if (!decoded || hidden_control(decoded->code))
            return false;
        at += decoded->length;
    }
    return true;
}

std::string escaped(std::string_view text)
{
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const auto decoded = decode_at(text, at);
        char escape[16];
        if (!decoded) {
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(text[at]));
            out += escape;
            ++at;
            continue;
        }
        if (hidden_control(decoded->code)) {
            std::snprintf(escape, sizeof escape, "\\u{%04X}", decoded->code);
            out += escape;
        } else {
            out += text.substr(at, decoded->length);
        }
        at += decoded->length;
    }
    return out;
}

std::optional<std::string> canonical_reference(std::string_view text)
{
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const auto decoded = decode_at(text, at);
        if (!decoded)
            return std::nullopt;
        at += decoded->length;
        std::uint32_t code = decoded->code;
        if (spacing_or_invisible(code))
            continue;
        if (code >= 0xFF01 && code <= 0xFF5E)
            code -= 0xFEE0;
        if (code >= 'a' && code <= 'z')
            code -= 'a' - 'A';
        if (!((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')))
            return std::nullopt;
        out += static_cast<char>(code);
    }
    return out;
}

} // namespace refservice
