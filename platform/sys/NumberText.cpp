// Number text through {fmt} (shortest round trip) and fast_float (exact reading), which both C++ libraries the
// client is built with have, where floating-point std::to_chars and std::from_chars are not in every one.
#include "platform/sys/NumberText.h"

#include <fast_float/fast_float.h>
#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <system_error>

namespace platform {

namespace {

// {fmt} writes magnitudes below 1e-4 with an exponent; those down to 1e-5 are spelled out with the same digits.
std::string spelled_out(const std::string& exponent_form)
{
    const std::size_t e = exponent_form.find('e');
    std::string_view mantissa(exponent_form.data(), e);
    const int exponent = std::atoi(exponent_form.c_str() + e + 1);
    std::string sign;
    if (mantissa.front() == '-') {
        sign = "-";
        mantissa.remove_prefix(1);
    }
    std::string digits;
    for (char c : mantissa) {
        if (c != '.')
            digits += c;
    }
    return sign + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
}

template<class T>
std::optional<T> parse(std::string_view text)
{
    T value = 0;
    const char* end = text.data() + text.size();
    auto [stop, failure] = fast_float::from_chars(text.data(), end, value);
    if (failure != std::errc() || stop != end)
        return std::nullopt;
    // fast_float rounds a value beyond the type's range to infinity or zero where std::from_chars refuses it.
    const bool infinite_text = text.find_first_of("iI") != std::string_view::npos;
    if (std::isinf(value) && !infinite_text)
        return std::nullopt;
    if (value == 0 && text.find_first_of("123456789") < text.find_first_of("eE"))
        return std::nullopt;
    return value;
}

}

std::string shortest_float_text(float value)
{
    const float magnitude = std::fabs(value);
    const bool plain = value == 0 || (magnitude >= 1e-5f && magnitude < 1e16f);
    // Plain whole values are written exactly: from 2^24 on the shortest digits would end in zeros instead. Zero
    // keeps its sign through {fmt}.
    if (plain && value != 0 && value == std::trunc(value))
        return fmt::format("{}", static_cast<long long>(value));
    std::string text = fmt::format("{}", value);
    if (plain && text.find('e') != std::string::npos)
        return spelled_out(text);
    return text;
}

std::optional<float> parse_float(std::string_view text)
{
    return parse<float>(text);
}

std::optional<double> parse_double(std::string_view text)
{
    return parse<double>(text);
}

}
