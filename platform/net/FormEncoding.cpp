// URL escaping and form bodies in the application/x-www-form-urlencoded format.
#include "platform/net/Http.h"

namespace platform::net {

namespace {

// Spelled out as ranges instead of isalnum, so the locale has no say and bytes from 0x80 up are
// always escaped.
bool is_unreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

}

std::string url_escape(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // As unsigned char, c >> 4 stays within 0 to 15 for any byte: 0xC3 gives "%C3".
    for (unsigned char c : text) {
        if (is_unreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

std::string encode_form(const Form& form)
{
    std::string out;
    for (std::size_t i = 0; i < form.size(); ++i) {
        const FormField& field = form[i];
        if (i > 0)
            out += '&';
        // Escaping before joining keeps separators inside a value apart from the real ones: a =
        // "x&y" becomes "a=x%26y".
        out += url_escape(field.name);
        out += '=';
        out += url_escape(field.value);
    }
    return out;
}

}
