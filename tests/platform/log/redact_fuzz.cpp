// Fuzzes redaction: it must never fault, must leave secret-free text alone, and must hide a planted secret
// whatever way the JSON grammar spells its key (escaped letters, spacing) and whether the field stands in a reply
// or in a reply encoded inside a JSON string; a secret value must go wherever and however escaped it stands, the
// value of a secret field too; and a cut anywhere must never show what it would hide.
#include "platform/log/Redact.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

namespace {

// The value the log is told to hide, and one that only a planted secret field names.
constexpr std::string_view secret = "Qz9SECRETq7";
constexpr std::string_view field_secret = "Wx4HIDDENk2";

// The reply fields the service names secret, and those it masks.
const std::string secret_keys[] = { "vertoken", "TokenOpt" };
const std::string masked_keys[] = { "account", "upiid" };
const std::string secret_values[] = { std::string(secret) };

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool mentions_key(std::string_view text)
{
    for (std::span<const std::string> keys : { std::span(secret_keys), std::span(masked_keys) }) {
        for (const std::string& key : keys) {
            if (text.find(key) != std::string_view::npos)
                return true;
        }
    }
    return false;
}

// The input's bytes as a stream of choices; past its end every choice is 0.
class Choices {
public:
    explicit Choices(std::string_view input) : m_input(input) { }
    unsigned next() { return m_at < m_input.size() ? static_cast<unsigned char>(m_input[m_at++]) : 0; }

private:
    std::string_view m_input;
    std::size_t m_at = 0;
};

// The text with each character plain or as a \u escape in either case of hex digits.
std::string spelled(std::string_view text, Choices& choices)
{
    std::string out;
    for (char c : text) {
        unsigned choice = choices.next() % 3;
        if (choice == 0) {
            out += c;
            continue;
        }
        char escape[8];
        std::snprintf(escape, sizeof escape, choice == 1 ? "\\u%04x" : "\\u%04X", static_cast<unsigned>(c));
        out += escape;
    }
    return out;
}

// The text as a JSON string holds it: every quote and backslash escaped once more.
std::string encoded(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// A value as a log line may hold it: as it is, spelled with escapes, or so spelled inside an encoded reply.
std::string spelled_value(std::string_view value, Choices& choices)
{
    switch (choices.next() % 3) {
    case 0:
        return std::string(value);
    case 1:
        return spelled(value, choices);
    default:
        return encoded(spelled(value, choices));
    }
}

std::string spacing(Choices& choices)
{
    static constexpr std::string_view spaces[] = { "", " ", "\n\t", "\r\n " };
    return std::string(spaces[choices.next() % 4]);
}

// A secret field as it stands in a reply (level 0) or in a reply encoded as a JSON string (level 1), where every
// quote and backslash of the field is escaped once more.
std::string planted_field(std::string_view value, Choices& choices)
{
    std::string key = spelled(secret_keys[choices.next() % 2], choices);
    std::string field
        = "\"" + key + "\"" + spacing(choices) + ":" + spacing(choices) + "\"" + std::string(value) + "\"";
    return choices.next() % 2 == 0 ? field : encoded(field);
}

// The input with a plant at a chosen place. A space stands before it, so that no escape or run of backslashes
// at the end of what precedes takes in its first character.
std::string planted(std::string_view input, const std::string& plant, Choices& choices)
{
    std::size_t cut = input.empty() ? 0 : choices.next() % (input.size() + 1);
    return std::string(input.substr(0, cut)) + " " + plant + std::string(input.substr(cut));
}

// No cut, or one anywhere in a text of that size.
std::size_t cut_for(std::size_t size, Choices& choices)
{
    if (choices.next() % 2 == 0)
        return std::string_view::npos;
    return (choices.next() * 256 + choices.next()) % (size + 1);
}

bool holds(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    Choices choices(input);
    platform::log::Redaction redaction { secret_keys, secret_values, masked_keys, cut_for(size, choices) };
    std::string output = platform::log::redact_secrets(input, redaction);
    if (!mentions_key(input) && !holds(input, "\\") && !holds(input, secret) && size <= redaction.longest)
        check(output == input);

    if (holds(input, "SECRET") || holds(input, "HIDDEN"))
        return 0;

    // A secret field.
    std::string text = planted(input, planted_field(secret, choices), choices);
    redaction.longest = cut_for(text.size(), choices);
    check(!holds(platform::log::redact_secrets(text, redaction), secret));

    // The value the log hides, spelled some way.
    std::string value = spelled_value(secret, choices);
    text = planted(input, value, choices);
    redaction.longest = cut_for(text.size(), choices);
    output = platform::log::redact_secrets(text, redaction);
    // An input that already holds this spelling inside an escape of its own (a backslash before it makes it a
    // literal "\u..." at every level read) shows the same bytes where no secret stands; only the plant is checked.
    check(!holds(output, secret) && (holds(input, value) || !holds(output, value)));

    // A secret field's value, and elsewhere the same value spelled some way. Secret fields of the input itself
    // could hold the planted field inside their own hidden values, so only inputs without them are used.
    if (mentions_key(input) || holds(input, "\\"))
        return 0;
    value = spelled_value(field_secret, choices);
    std::string field = planted_field(field_secret, choices);
    std::size_t first = input.empty() ? 0 : choices.next() % (input.size() + 1);
    std::size_t second = first + (input.size() == first ? 0 : choices.next() % (input.size() - first + 1));
    bool field_first = choices.next() % 2 == 0;
    text = std::string(input.substr(0, first)) + " " + (field_first ? field : value)
        + std::string(input.substr(first, second - first)) + " " + (field_first ? value : field)
        + std::string(input.substr(second));
    redaction.longest = cut_for(text.size(), choices);
    output = platform::log::redact_secrets(text, redaction);
    check(!holds(output, field_secret) && !holds(output, value));
    return 0;
}
