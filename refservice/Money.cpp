// Amount conversions. Parsing goes through double only to accept the client's float texts; the result must land
// on a whole paisa, so 0.001 or 1e-9 are refused instead of being rounded away.
#include "refservice/Money.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace refservice {

std::optional<std::int64_t> parse_paise(std::string_view text)
{
    if (text.empty() || text.size() > 32)
        return std::nullopt;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'))
            return std::nullopt;
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || !std::isfinite(value) || value < 0)
        return std::nullopt;
    const double paise = value * 100.0;
    if (paise > static_cast<double>(max_request_paise))
        return std::nullopt;
    const double whole = std::round(paise);
    if (std::fabs(paise - whole) > 1e-6)
        return std::nullopt;
    return static_cast<std::int64_t>(whole);
}

double rupees(std::int64_t paise)
{
    return static_cast<double>(paise) / 100.0;
}

std::string rupee_text(std::int64_t paise)
{
    char text[32];
    std::snprintf(text, sizeof text, "%s%lld.%02lld", paise < 0 ? "-" : "",
        static_cast<long long>(std::llabs(paise) / 100), static_cast<long long>(std::llabs(paise) % 100));
    return text;
}

} // namespace refservice
