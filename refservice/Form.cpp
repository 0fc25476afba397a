// URL-encoded form parsing and field checks. Every refusal names the field so a client developer can see what
// went wrong; the texts are also what a player would see from a broken client.
#include "refservice/Form.h"

#include "refservice/Money.h"

#include <charconv>
#include <cstdint>

namespace refservice {
namespace {

// Splits the encoded text into pairs, decodes both halves and keeps them in the order they came;
// the getters look a field up by name and convert it when called. Parsing lets unknown and
// repeated names through, so an endpoint calls only() before it reads, or the getters quietly take
// the first of two values. Bad input leaves parse and the getters alike as a Refusal, so both
// belong inside the caller's try.
int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string decode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Both digits must be there before they are read: in "a%4" the % stands at 1 and the
            // size is 3, so 1 + 2 >= 3 refuses it.
            if (i + 2 >= text.size())
                throw Refusal("Malformed form data");
            const int high = hex_value(text[i + 1]);
            const int low = hex_value(text[i + 2]);
            if (high < 0 || low < 0)
                throw Refusal("Malformed form data");
            // "%41" gives 4 * 16 + 1 = 65, the letter A. A byte above 127 may be one part of a
            // longer UTF-8 character, so validity is checked on the whole value later, in raw.
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

Form Form::parse(std::string_view encoded, std::string client)
{
    Form form;
    form.m_client = std::move(client);
    std::size_t start = 0;
    // Empty input makes one pass with an empty pair, which is skipped, and gives a form without
    // fields. After the last pair start is size + 1, which ends the loop.
    while (start <= encoded.size()) {
        std::size_t end = encoded.find('&', start);
        if (end == std::string_view::npos)
            end = encoded.size();
        const std::string_view pair = encoded.substr(start, end - start);
        if (!pair.empty()) {
            // The split comes before decoding, so an escaped & or = stays part of its name or
            // value. Only the first = divides: "a=b=c" has the value "b=c", and "a" alone has an
            // empty one.
            const std::size_t equals = pair.find('=');
            std::string name = decode(pair.substr(0, equals));
            std::string value = equals == std::string_view::npos ? std::string() : decode(pair.substr(equals + 1));
            form.m_fields.emplace_back(std::move(name), std::move(value));
        }
        start = end + 1;
    }
    return form;
}

void Form::set_request(std::string endpoint, std::string idempotency_key)
{
    m_endpoint = std::move(endpoint);
    m_idempotency_key = std::move(idempotency_key);
}

const std::string* Form::find(std::string_view name) const
{
    for (const auto& [key, value] : m_fields)
        if (key == name)
            return &value;
    return nullptr;
}

bool Form::has(std::string_view name) const
{
    return find(name) != nullptr;
}

void Form::only(const std::vector<std::string>& allowed) const
{
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const std::string& name = m_fields[i].first;
        bool known = false;
        for (const auto& field : allowed)
            known = known || field == name;
        if (!known)
            throw Refusal(
                "Unexpected field " + (valid_utf8(name) && name.size() <= 40 ? name : std::string("in the form")));
        // The fields before this one have passed as allowed and distinct, so this inner loop never
        // runs longer than the allowed list, however many pairs were sent.
        for (std::size_t k = 0; k < i; ++k)
            if (m_fields[k].first == name)
                throw Refusal("Field " + name + " was sent twice");
    }
}

// The reference points into m_fields and lasts only as long as the form. A field sent empty counts
// as present.
const std::string& Form::required(std::string_view name) const
{
    const std::string* value = find(name);
    if (!value)
        throw Refusal("Missing field " + std::string(name));
    return *value;
}

std::string Form::raw(std::string_view name, std::size_t max_bytes) const
{
    const std::string& value = required(name);
    // The limit counts decoded bytes: "%E2%82%B9" is nine characters as sent but three here.
    if (value.size() > max_bytes)
        throw Refusal("Field " + std::string(name) + " is too long");
    if (!valid_utf8(value))
        throw Refusal("Field " + std::string(name) + " is not valid text");
    return value;
}

std::string Form::text(std::string_view name, std::size_t max_bytes) const
{
    std::string value = raw(name, max_bytes);
    if (!plain_text(value))
        throw Refusal("Field " + std::string(name) + " is not valid text");
    return value;
}

std::string Form::optional_text(std::string_view name, std::size_t max_bytes) const
{
    return has(name) ? text(name, max_bytes) : std::string();
}

std::int32_t Form::integer(std::string_view name) const
{
    const std::string& value = required(name);
    std::int32_t number = 0;
    // from_chars skips no spaces and takes no plus sign. "12a" stops before the end and 2147483648
    // reports an overflow, so both are refused.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (value.empty() || error != std::errc() || end != value.data() + value.size())
        throw Refusal("Field " + std::string(name) + " must be a whole number");
    return number;
}

std::int64_t Form::paise(std::string_view name) const
{
    const auto amount = parse_paise(required(name));
    if (!amount)
        throw Refusal("Field " + std::string(name) + " must be an amount in rupees");
    return *amount;
}

} // namespace refservice
