// A single forward scan that finds secret field names and hides the value that follows each of them.
#include "platform/log/Redact.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

namespace platform::log {
namespace {

// A double quote preceded by a run of backslashes. Level 0 is a plain JSON quote; level 1 is a quote of JSON
// that was itself encoded as a JSON string (\"), so that a nested reply's fields are found too. Deeper or
// escaped quotes have no level.
struct Quote {
    std::size_t begin; // first backslash of the run, or the quote itself
    std::size_t token; // where the quote proper starts; backslashes before it are escaped content
    std::size_t end;   // one past the quote
    int level;
};

int level_of_run(std::size_t backslashes)
{
    if (backslashes % 2 == 0)
        return 0;
    if (backslashes % 4 == 1)
        return 1;
    return -1;
}

// The quote whose backslash run starts at pos, if there is one.
std::optional<Quote> quote_at(std::string_view text, std::size_t pos)
{
    std::size_t i = pos;
    while (i < text.size() && text[i] == '\\')
        ++i;
    if (i >= text.size() || text[i] != '"')
        return std::nullopt;
    int level = level_of_run(i - pos);
    return Quote { pos, level == 1 ? i - 1 : i, i + 1, level };
}

// Skips a backslash run that is not followed by a quote, or one character.
std::size_t step(std::string_view text, std::size_t pos)
{
    if (text[pos] != '\\')
        return pos + 1;
    while (pos < text.size() && text[pos] == '\\')
        ++pos;
    return pos;
}

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::size_t skip_space(std::string_view text, std::size_t pos)
{
    while (pos < text.size() && is_space(text[pos]))
        ++pos;
    return pos;
}

// How a string body ended: at its own closing quote, or cut short by the end of an enclosing string or of
// the text (then at == where the body stops).
struct StringEnd {
    std::size_t at;    // one past the body
    std::size_t after; // one past the closing quote, or at when there is none
};

StringEnd scan_string_body(std::string_view text, std::size_t pos, int level)
{
    while (pos < text.size()) {
        if (auto quote = quote_at(text, pos)) {
            if (quote->level == level)
                return { quote->token, quote->end };
            if (quote->level >= 0 && quote->level < level)
                return { quote->token, quote->token };
            pos = quote->end;
            continue;
        }
        pos = step(text, pos);
    }
    return { pos, pos };
}

// One past an object or array value that starts at pos; the end of the text (or of the enclosing string) when
// it is not closed.
std::size_t scan_nested(std::string_view text, std::size_t pos, int level)
{
    std::size_t depth = 0;
    while (pos < text.size()) {
        if (auto quote = quote_at(text, pos)) {
            if (quote->level == level) {
                StringEnd end = scan_string_body(text, quote->end, level);
                if (end.after == end.at)
                    return end.at;
                pos = end.after;
                continue;
            }
            if (quote->level >= 0 && quote->level < level)
                return quote->token;
            pos = quote->end;
            continue;
        }
        char c = text[pos];
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (--depth == 0)
                return pos + 1;
        }
        pos = step(text, pos);
    }
    return pos;
}

// One past a number, literal or other bare value.
std::size_t scan_bare(std::string_view text, std::size_t pos)
{
    while (pos < text.size()) {
        char c = text[pos];
        if (c == ',' || c == '}' || c == ']' || c == '"' || c == '\\' || is_space(c))
            break;
        ++pos;
    }
    return pos;
}

struct Hidden {
    std::size_t begin;
    std::size_t end;
};

struct Match {
    Hidden hidden;
    std::size_t resume; // where the scan goes on
};

// How many bytes of the log a secret key's text is given for each of its characters: room for every character
// escaped (\u0076, or \\u0076 inside an encoded reply). Longer names are not decoded.
constexpr std::size_t key_text_per_character = 16;

// The secret keys, and how far a name's text is read before it cannot be one of them.
struct Keys {
    std::span<const std::string> names;
    std::size_t longest_text;
};

Keys keys_of(std::span<const std::string> names)
{
    std::size_t longest = 0;
    for (const std::string& name : names)
        longest = std::max(longest, name.size());
    return { names, longest * key_text_per_character };
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The characters that a JSON string body stands for, escapes undone; nullopt when an escape is malformed. A
// character beyond ASCII, which no secret key holds, becomes a byte no key has.
std::optional<std::string> unescape(std::string_view body)
{
    std::string out;
    for (std::size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= body.size())
            return std::nullopt;
        switch (body[i]) {
        case '"':
            out += '"';
            break;
        case '\\':
            out += '\\';
            break;
        case '/':
            out += '/';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'u': {
            if (i + 4 >= body.size())
                return std::nullopt;
            int code = 0;
            for (std::size_t k = 1; k <= 4; ++k) {
                int digit = hex_digit(body[i + k]);
                if (digit < 0)
                    return std::nullopt;
                code = code * 16 + digit;
            }
            out += code < 0x80 ? static_cast<char>(code) : '\xff';
            i += 4;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
}

// The key that a string body at a quote level names: escapes undone once per level, as the decoder of that
// reply would see it.
std::optional<std::string> decoded_key(std::string_view body, int level)
{
    auto key = unescape(body);
    for (int undone = 0; key && undone < level; ++undone)
        key = unescape(*key);
    return key;
}

bool is_secret_key(const Keys& keys, std::string_view key)
{
    return std::find(keys.names.begin(), keys.names.end(), key) != keys.names.end();
}

// A secret field whose name opens at the quote, and the range of its value to hide. The name is compared as
// decoded, so an escaped spelling ("vert\u006fken") is the same field.
std::optional<Match> match_field(std::string_view text, const Quote& open, const Keys& keys)
{
    if (open.level < 0)
        return std::nullopt;
    std::string_view rest = text.substr(open.end, keys.longest_text);
    StringEnd name = scan_string_body(rest, 0, open.level);
    if (name.after == name.at)
        return std::nullopt;
    auto key = decoded_key(rest.substr(0, name.at), open.level);
    if (!key || !is_secret_key(keys, *key))
        return std::nullopt;
    std::size_t pos = skip_space(text, open.end + name.after);
    if (pos >= text.size() || text[pos] != ':')
        return std::nullopt;
    pos = skip_space(text, pos + 1);
    if (pos >= text.size())
        return std::nullopt;
    if (auto value_quote = quote_at(text, pos)) {
        if (value_quote->level != open.level)
            return std::nullopt;
        StringEnd end = scan_string_body(text, value_quote->end, open.level);
        // The value's own quote may open another field name ("vertoken":"vertoken":"..."), so scan on from
        // there rather than past the value.
        return Match { { value_quote->end, end.at }, value_quote->begin };
    }
    if (text[pos] == '{' || text[pos] == '[') {
        std::size_t end = scan_nested(text, pos, open.level);
        return Match { { pos, end }, end };
    }
    std::size_t end = scan_bare(text, pos);
    if (end == pos)
        return std::nullopt;
    return Match { { pos, end }, end };
}

}

std::string redact_secrets(std::string_view text, std::span<const std::string> secret_keys)
{
    Keys keys = keys_of(secret_keys);
    std::vector<Hidden> hidden;
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto quote = quote_at(text, pos);
        if (!quote) {
            pos = step(text, pos);
            continue;
        }
        if (auto match = match_field(text, *quote, keys)) {
            hidden.push_back(match->hidden);
            pos = match->resume;
            continue;
        }
        pos = quote->end;
    }
    if (hidden.empty())
        return std::string(text);

    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    for (const Hidden& range : hidden) {
        // A field found inside a value already hidden only widens what is left out.
        if (range.begin < copied) {
            copied = std::max(copied, range.end);
            continue;
        }
        out.append(text.substr(copied, range.begin - copied));
        out.append(hidden_marker);
        copied = range.end;
    }
    out.append(text.substr(copied));
    return out;
}

}
