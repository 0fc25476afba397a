// A single forward scan that finds secret and masked field names and the value that follows each of them, then a
// search for the secret values in the text and in its views with JSON escapes undone.
#include "platform/log/Redact.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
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

// A part of the text and what stands in its place.
struct Edit {
    std::size_t begin;
    std::size_t end;
    std::string replacement;
};

struct Range {
    std::size_t begin;
    std::size_t end;
};

enum class Shape { string, nested, bare };

// A field whose value is hidden or masked: the value's text (a string's body without its quotes, or the whole
// nested or bare value) and where the scan goes on.
struct Match {
    Range value;
    Shape shape;
    int level;
    bool secret; // a secret field; otherwise a masked one
    std::size_t resume;
};

// How many bytes of the log a key's text is given for each of its characters: room for every character escaped
// (\u0076, or \\u0076 inside an encoded reply). Longer names are not decoded.
constexpr std::size_t key_text_per_character = 16;

// The keys, and how far a name's text is read before it cannot be one of them.
struct Keys {
    std::span<const std::string> secret;
    std::span<const std::string> masked;
    std::size_t longest_text;
};

Keys keys_of(const Redaction& redaction)
{
    std::size_t longest = 0;
    for (auto names : { redaction.secret_keys, redaction.masked_keys }) {
        for (const std::string& name : names)
            longest = std::max(longest, name.size());
    }
    return { redaction.secret_keys, redaction.masked_keys, longest * key_text_per_character };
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

// The four hex digits at pos as a number.
std::optional<std::uint32_t> hex_quad(std::string_view text, std::size_t pos)
{
    if (pos + 4 > text.size())
        return std::nullopt;
    std::uint32_t code = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        int digit = hex_digit(text[pos + k]);
        if (digit < 0)
            return std::nullopt;
        code = code * 16 + static_cast<std::uint32_t>(digit);
    }
    return code;
}

void append_utf8(std::string& out, std::uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// One JSON escape: the UTF-8 text it stands for and how many bytes it takes.
struct Escape {
    std::string chars;
    std::size_t length;
};

// The escape whose backslash is at pos; nullopt when it is malformed. A character beyond the first plane is a
// pair of \u escapes, so a lone half of one is malformed.
std::optional<Escape> escape_at(std::string_view text, std::size_t pos)
{
    if (pos + 1 >= text.size())
        return std::nullopt;
    switch (text[pos + 1]) {
    case '"':
    case '\\':
    case '/':
        return Escape { std::string(1, text[pos + 1]), 2 };
    case 'b':
        return Escape { "\b", 2 };
    case 'f':
        return Escape { "\f", 2 };
    case 'n':
        return Escape { "\n", 2 };
    case 'r':
        return Escape { "\r", 2 };
    case 't':
        return Escape { "\t", 2 };
    case 'u':
        break;
    default:
        return std::nullopt;
    }
    auto code = hex_quad(text, pos + 2);
    if (!code || (*code >= 0xDC00 && *code < 0xE000))
        return std::nullopt;
    std::size_t length = 6;
    if (*code >= 0xD800 && *code < 0xDC00) {
        auto low = text.substr(pos + 6, 2) == "\\u" ? hex_quad(text, pos + 8) : std::nullopt;
        if (!low || *low < 0xDC00 || *low >= 0xE000)
            return std::nullopt;
        code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
        length = 12;
    }
    Escape escape { {}, length };
    append_utf8(escape.chars, *code);
    return escape;
}

// The characters that a JSON string body stands for, escapes undone; nullopt when an escape is malformed.
std::optional<std::string> unescape(std::string_view body)
{
    std::string out;
    for (std::size_t i = 0; i < body.size();) {
        if (body[i] != '\\') {
            out += body[i++];
            continue;
        }
        auto escape = escape_at(body, i);
        if (!escape)
            return std::nullopt;
        out += escape->chars;
        i += escape->length;
    }
    return out;
}

// The text that a string body at a quote level stands for: escapes undone once per level, as the decoder of that
// reply would see it.
std::optional<std::string> decoded(std::string_view body, int level)
{
    auto text = unescape(body);
    for (int undone = 0; text && undone < level; ++undone)
        text = unescape(*text);
    return text;
}

bool is_one_of(std::span<const std::string> names, std::string_view key)
{
    return std::find(names.begin(), names.end(), key) != names.end();
}

// A secret or masked field whose name opens at the quote, and the range of its value. The name is compared as
// decoded, so an escaped spelling ("vert\u006fken") is the same field.
std::optional<Match> match_field(std::string_view text, const Quote& open, const Keys& keys)
{
    if (open.level < 0)
        return std::nullopt;
    std::string_view rest = text.substr(open.end, keys.longest_text);
    StringEnd name = scan_string_body(rest, 0, open.level);
    if (name.after == name.at)
        return std::nullopt;
    auto key = decoded(rest.substr(0, name.at), open.level);
    if (!key)
        return std::nullopt;
    bool secret = is_one_of(keys.secret, *key);
    if (!secret && !is_one_of(keys.masked, *key))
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
        return Match { { value_quote->end, end.at }, Shape::string, open.level, secret, value_quote->begin };
    }
    if (text[pos] == '{' || text[pos] == '[') {
        std::size_t end = scan_nested(text, pos, open.level);
        return Match { { pos, end }, Shape::nested, open.level, secret, end };
    }
    std::size_t end = scan_bare(text, pos);
    if (end == pos)
        return std::nullopt;
    return Match { { pos, end }, Shape::bare, open.level, secret, end };
}

// One past the character that starts at pos: an escape as it stands, or a UTF-8 sequence.
std::size_t character_end(std::string_view text, std::size_t pos)
{
    if (text[pos] == '\\') {
        bool unicode = pos + 1 < text.size() && text[pos + 1] == 'u';
        return std::min(text.size(), pos + (unicode ? 6 : 2));
    }
    ++pos;
    while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80)
        ++pos;
    return pos;
}

// The value with all but its last few characters as '*'; a value no longer than that is all '*'.
std::string masked(std::string_view value)
{
    std::vector<std::size_t> starts;
    for (std::size_t pos = 0; pos < value.size(); pos = character_end(value, pos))
        starts.push_back(pos);
    if (starts.size() <= masked_characters_kept)
        return std::string(starts.size(), '*');
    std::size_t first_kept = starts[starts.size() - masked_characters_kept];
    return std::string(starts.size() - masked_characters_kept, '*') + std::string(value.substr(first_kept));
}

Edit edit_of(std::string_view text, const Match& match)
{
    if (match.secret || match.shape == Shape::nested)
        return { match.value.begin, match.value.end, std::string(hidden_marker) };
    std::string_view value = text.substr(match.value.begin, match.value.end - match.value.begin);
    return { match.value.begin, match.value.end, masked(value) };
}

// How many distinct values of secret fields one text may hold. Each is searched for in the whole text, so a text
// with more (which no reply of the service sends) is hidden whole rather than searched without end.
constexpr std::size_t most_found_values = 16;

// The values of secret fields, as their strings stand for them.
class FoundValues {
public:
    // False once there are more than a text may hold.
    bool add(std::optional<std::string> value)
    {
        if (value && !value->empty() && !is_one_of(m_values, *value))
            m_values.push_back(std::move(*value));
        return m_values.size() <= most_found_values;
    }
    std::span<const std::string> all() const { return m_values; }

private:
    std::vector<std::string> m_values;
};

// The text with every JSON escape in it undone once (a malformed one left as it stands), and for each byte of the
// result where the bytes it stands for start; one more entry holds the length of the text.
struct View {
    std::string text;
    std::vector<std::size_t> from;
};

View unescaped_view(std::string_view text)
{
    View view;
    view.text.reserve(text.size());
    view.from.reserve(text.size() + 1);
    for (std::size_t pos = 0; pos < text.size();) {
        std::optional<Escape> escape;
        if (text[pos] == '\\')
            escape = escape_at(text, pos);
        if (!escape) {
            view.text += text[pos];
            view.from.push_back(pos++);
            continue;
        }
        view.text += escape->chars;
        view.from.insert(view.from.end(), escape->chars.size(), pos);
        pos += escape->length;
    }
    view.from.push_back(text.size());
    return view;
}

// Where, in the text a view was made from, the bytes in range of the view came from. A range that ends inside
// the bytes of one escape takes the whole escape.
Range source_of(const View& view, Range range)
{
    std::size_t end = range.end;
    while (end > 0 && end + 1 < view.from.size() && view.from[end] == view.from[end - 1])
        ++end;
    return { view.from[range.begin], view.from[end] };
}

// A value spelled with escapes is found with them undone up to this many times: in a reply, and in a reply
// encoded inside one of its strings.
constexpr std::size_t deepest_spelling = 2;

// The longest spelling of a text with every byte escaped at the deepest level (\\u0041).
constexpr std::size_t spelling_per_byte = 7;

// Hides every place in text where one of values stands, as it is or spelled with escapes.
void hide_values(std::string_view text, std::span<const std::string_view> values, std::vector<Edit>& edits)
{
    std::vector<View> views;
    views.reserve(deepest_spelling);
    std::string_view searched = text;
    for (std::size_t depth = 0;; ++depth) {
        for (std::string_view value : values) {
            for (std::size_t at = searched.find(value); at != std::string_view::npos;
                 at = searched.find(value, at + value.size())) {
                Range range { at, at + value.size() };
                for (std::size_t k = views.size(); k-- > 0;)
                    range = source_of(views[k], range);
                edits.push_back({ range.begin, range.end, std::string(hidden_marker) });
            }
        }
        if (depth == deepest_spelling || searched.find('\\') == std::string_view::npos)
            return;
        views.push_back(unescaped_view(searched));
        searched = views.back().text;
    }
}

// The start of text that a cut after `longest` bytes keeps: an edit across the cut is kept whole, and a cut never
// splits a UTF-8 sequence.
std::size_t kept_length(std::string_view text, std::size_t longest, const std::vector<Edit>& edits)
{
    if (text.size() <= longest)
        return text.size();
    std::size_t kept = longest;
    while (kept > 0 && (static_cast<unsigned char>(text[kept]) & 0xC0) == 0x80)
        --kept;
    for (const Edit& edit : edits) {
        if (edit.begin < kept && edit.end > kept)
            kept = edit.end;
    }
    return kept;
}

}

std::string redact_secrets(std::string_view text, const Redaction& redaction)
{
    Keys keys = keys_of(redaction);
    std::size_t longest_value = 0;
    for (const std::string& value : redaction.secret_values)
        longest_value = std::max(longest_value, value.size());

    // Fields are found in the whole text, so that a secret value named anywhere is hidden in the part kept.
    std::vector<Edit> edits;
    FoundValues found;
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto quote = quote_at(text, pos);
        if (!quote) {
            pos = step(text, pos);
            continue;
        }
        if (auto match = match_field(text, *quote, keys)) {
            if (match->value.begin <= redaction.longest)
                edits.push_back(edit_of(text, *match));
            if (match->secret && match->shape == Shape::string) {
                std::string_view body = text.substr(match->value.begin, match->value.end - match->value.begin);
                longest_value = std::max(longest_value, body.size());
                if (!found.add(decoded(body, match->level)))
                    return std::string(hidden_marker);
            }
            pos = match->resume;
            continue;
        }
        pos = quote->end;
    }

    std::vector<std::string_view> values(redaction.secret_values.begin(), redaction.secret_values.end());
    values.insert(values.end(), found.all().begin(), found.all().end());
    std::erase_if(values, [](std::string_view value) { return value.empty(); });
    if (!values.empty()) {
        // A value that starts before the cut is searched for to its end, however it is spelled.
        std::size_t searched = text.size();
        if (redaction.longest < text.size())
            searched = std::min(text.size(), redaction.longest + longest_value * spelling_per_byte);
        hide_values(text.substr(0, searched), values, edits);
    }
    if (edits.empty() && text.size() <= redaction.longest)
        return std::string(text);

    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
    std::size_t kept = kept_length(text, redaction.longest, edits);
    std::string out;
    out.reserve(std::min(kept, text.size()) + 32);
    std::size_t copied = 0;
    std::size_t last_replacement = 0;
    for (const Edit& edit : edits) {
        if (edit.begin >= kept)
            break;
        // Edits that overlap leave out all that they cover under one marker, so that no part of a hidden value
        // shows through a mask or a second marker.
        if (edit.begin < copied) {
            out.resize(last_replacement);
            out.append(hidden_marker);
            copied = std::max(copied, edit.end);
            continue;
        }
        out.append(text.substr(copied, edit.begin - copied));
        last_replacement = out.size();
        out.append(edit.replacement);
        copied = edit.end;
    }
    if (copied < kept)
        out.append(text.substr(copied, kept - copied));
    if (kept < text.size())
        out += " [" + std::to_string(text.size() - kept) + " bytes left out]";
    return out;
}

}
