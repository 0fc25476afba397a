// Amounts of rupees held exactly, as whole paise, and the decimal texts they are read from and written as.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A player's balance or an amount typed or sent for a request. It is read from decimal text, never through a
// binary float, so that 999999.99 stays 999999.99 and 16777217 stays 16777217; sums and differences are exact.
class Amount {
public:
    // The largest amount a text or a reply may give: thirteen digits of rupees. Every amount within it also
    // survives a trip through a double (a JSON number, a stored real) to the paisa.
    static constexpr std::int64_t largest_paise = 999'999'999'999'999;

    constexpr Amount() = default;
    static constexpr Amount of_paise(std::int64_t paise)
    {
        Amount amount;
        amount.m_paise = paise;
        return amount;
    }
    static constexpr Amount of_rupees(std::int64_t rupees) { return of_paise(rupees * 100); }

    // What a player typed: an optional leading minus, digits with an optional point, and an optional exponent
    // ("250", "99.5", ".5", "1e3", "-40"). Nothing when the text holds anything else, names a fraction of a
    // paisa ("99.999"; trailing zeros such as "99.500" are fine) or lies beyond largest_paise.
    static std::optional<Amount> read(std::string_view text);
    // What a service or a stored number spells, by the same grammar, rounded to the nearest paisa (halves away
    // from zero): a service that computes in binary floats may send 12.300000000000001.
    static std::optional<Amount> read_nearest(std::string_view text);
    // A binary number, through the shortest text that reads back as it; nothing for one not finite or too large.
    static std::optional<Amount> nearest(double value);

    constexpr std::int64_t paise() const { return m_paise; }
    // The shortest plain decimal text: "250", "99.5", "987654.33", "-40". Never an exponent, a trailing zero
    // or "-0".
    std::string text() const;
    // The double nearest the amount; it reads back as the same amount within largest_paise.
    double to_double() const { return static_cast<double>(m_paise) / 100.0; }

    friend constexpr auto operator<=>(Amount, Amount) = default;
    friend constexpr Amount operator+(Amount a, Amount b) { return of_paise(a.m_paise + b.m_paise); }
    friend constexpr Amount operator-(Amount a, Amount b) { return of_paise(a.m_paise - b.m_paise); }
    constexpr Amount operator-() const { return of_paise(-m_paise); }
    constexpr Amount& operator+=(Amount other) { return *this = *this + other; }
    constexpr Amount& operator-=(Amount other) { return *this = *this - other; }

private:
    std::int64_t m_paise = 0;
};

}
