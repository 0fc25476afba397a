// Numbers as text: the shortest text that reads back as the same value, and whole texts read as numbers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The shortest decimal text that reads back as the same 32-bit float. Plain notation ("100000", "0.00001") for
// magnitudes from 1e-5 up to 1e16 and for zero; the exponent form ("1e+16", "1e-06") outside them.
std::string shortest_float_text(float value);

// The whole text as a number, or nothing when it is not one from its first character to its last, or lies outside
// the type's range. The forms are those of std::from_chars: an optional '-', digits with an optional fraction and
// exponent, or "inf" and "nan".
std::optional<float> parse_float(std::string_view text);
std::optional<double> parse_double(std::string_view text);

}
