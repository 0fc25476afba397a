// Amounts in test tables, written as a player types them, and printed as text in failures.
#pragma once

#include "platform/money/Amount.h"

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace test_support {

// An amount in a table of cases, written as a number (250, 99.5); every such number names its paise exactly.
struct Rupees {
    Rupees(double value) : amount(platform::Amount::nearest(value).value()) { }
    operator platform::Amount() const { return amount; }
    platform::Amount amount;
};

inline platform::Amount rupees(std::int64_t whole)
{
    return platform::Amount::of_rupees(whole);
}

inline platform::Amount rupees(std::string_view text)
{
    if (auto amount = platform::Amount::read(text))
        return *amount;
    throw std::invalid_argument("not an amount: " + std::string(text));
}

}

namespace platform {

inline void PrintTo(const Amount& amount, std::ostream* os)
{
    *os << amount.text();
}

}
