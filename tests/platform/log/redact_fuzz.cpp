// Fuzzes redaction: it must never fault, must leave secret-free text alone, and must hide a planted secret
// whatever way the JSON grammar spells its key (escaped letters, spacing) and whether the field stands in a reply
// or in a reply encoded inside a JSON string.
#include "platform/log/Redact.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view secret = "Qz9SECRETq7";

// The reply fields the service names secret.
const std::string secret_keys[] = { "vertoken", "TokenOpt" };

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool mentions_key(std::string_view text)
{
    for (const std::string& key : secret_keys) {
        if (text.find(key) != std::string_view::npos)
            return true;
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

// The key with each letter plain or as a \u escape in either case of hex digits.
std::string spelled(std::string_view key, Choices& choices)
{
    std::string out;
    for (char c : key) {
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

std::string spacing(Choices& choices)
{
    static constexpr std::string_view spaces[] = { "", " ", "\n\t", "\r\n " };
    return std::string(spaces[choices.next() % 4]);
}

// A secret field as it stands in a reply (level 0) or in a reply encoded as a JSON string (level 1), where every
// quote and backslash of the field is escaped once more.
std::string planted_field(Choices& choices)
{
    std::string key = spelled(secret_keys[choices.next() % 2], choices);
    std::string field
        = "\"" + key + "\"" + spacing(choices) + ":" + spacing(choices) + "\"" + std::string(secret) + "\"";
    if (choices.next() % 2 == 0)
        return field;
    std::string encoded;
    for (char c : field) {
        if (c == '"' || c == '\\')
            encoded += '\\';
        encoded += c;
    }
    return encoded;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string output = platform::log::redact_secrets(input, secret_keys);
    if (!mentions_key(input) && input.find('\\') == std::string_view::npos)
        check(output == input);

    if (input.find(secret) != std::string_view::npos)
        return 0;

    // Plant a field in the middle of the input. A run of backslashes before it would escape its first quote, so
    // a space ends such a run.
    Choices choices(input);
    std::size_t cut = size == 0 ? 0 : choices.next() % (size + 1);
    std::string text(input.substr(0, cut));
    if (!text.empty() && text.back() == '\\')
        text += ' ';
    text += planted_field(choices);
    text += input.substr(cut);
    check(platform::log::redact_secrets(text, secret_keys).find(secret) == std::string::npos);
    return 0;
}
