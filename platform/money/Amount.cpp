// Reading amounts from decimal text digit by digit, and writing them back.
#include "platform/money/Amount.h"

#include <cmath>
#include <fmt/format.h>

namespace platform {
namespace {

enum class Rounding { exact, nearest };

// More than any text can hold of digits: an exponent counted up to here already says "too large" or "nothing".
constexpr std::int64_t exponent_cap = 1'000'000'000'000'000;
constexpr std::int64_t largest_digits = 15;

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

std::int64_t whole_of(std::string_view digits)
{
    std::int64_t value = 0;
    for (char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

// The text as a mantissa (its digits without leading zeros or point) times a power of ten, then as paise: the
// digits that fall below a paisa must be zeros, or are rounded, as `rounding` says.
std::optional<Amount> parse(std::string_view text, Rounding rounding)
{
    std::size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        ++at;
    std::string digits;
    std::int64_t fraction_digits = 0;
    bool any_digit = false;
    bool point = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (is_digit(c)) {
            any_digit = true;
            if (!digits.empty() || c != '0')
                digits += c;
            if (point)
                ++fraction_digits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!any_digit)
        return std::nullopt;
    std::int64_t exponent = 0;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        const bool negative_exponent = at < text.size() && text[at] == '-';
        if (at < text.size() && (text[at] == '-' || text[at] == '+'))
            ++at;
        const std::size_t first = at;
        for (; at < text.size() && is_digit(text[at]); ++at) {
            if (exponent < exponent_cap)
                exponent = exponent * 10 + (text[at] - '0');
        }
        if (at == first)
            return std::nullopt;
        if (negative_exponent)
            exponent = -exponent;
    }
    if (at != text.size())
        return std::nullopt;
    if (digits.empty())
        return Amount {};

    const auto length = static_cast<std::int64_t>(digits.size());
    const std::int64_t scale = exponent - fraction_digits + 2; // paise = digits x 10^scale
    std::int64_t paise = 0;
    if (scale >= 0) {
        if (length + scale > largest_digits)
            return std::nullopt;
        paise = whole_of(digits);
        for (std::int64_t k = 0; k < scale; ++k)
            paise *= 10;
    } else {
        const std::int64_t below = -scale; // digits below a paisa, counting zeros in front of the mantissa
        const std::int64_t kept = below >= length ? 0 : length - below;
        const std::string_view dropped = std::string_view(digits).substr(static_cast<std::size_t>(kept));
        if (rounding == Rounding::exact && dropped.find_first_not_of('0') != std::string_view::npos)
            return std::nullopt;
        if (kept > largest_digits)
            return std::nullopt;
        paise = whole_of(std::string_view(digits).substr(0, static_cast<std::size_t>(kept)));
        if (rounding == Rounding::nearest && below <= length && dropped[0] >= '5')
            ++paise;
    }
    if (paise > Amount::largest_paise)
        return std::nullopt;
    return Amount::of_paise(negative ? -paise : paise);
}

}

std::optional<Amount> Amount::read(std::string_view text)
{
    return parse(text, Rounding::exact);
}

std::optional<Amount> Amount::read_nearest(std::string_view text)
{
    return parse(text, Rounding::nearest);
}

std::optional<Amount> Amount::nearest(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // The shortest text that reads back as the value ({fmt}'s, as every C++ library the client is built with has
    // it), read by the same grammar as a service's text.
    return read_nearest(fmt::format("{}", value));
}

std::string Amount::text() const
{
    const std::uint64_t magnitude
        = m_paise < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(m_paise) : static_cast<std::uint64_t>(m_paise);
    std::string out = m_paise < 0 ? "-" : "";
    out += std::to_string(magnitude / 100);
    const auto cents = static_cast<unsigned>(magnitude % 100);
    if (cents != 0) {
        out += '.';
        out += static_cast<char>('0' + cents / 10);
        if (cents % 10 != 0)
            out += static_cast<char>('0' + cents % 10);
    }
    return out;
}

}
