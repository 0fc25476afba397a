// Amounts: integer paise inside the service, shortest decimal rupees in texts, JSON numbers in replies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace refservice {

// The largest amount one request may move: ten lakh rupees.
inline constexpr std::int64_t max_request_paise = 100'000'000;

// Reads a form amount as the client writes floats ("250", "99.5", "1e+06"). Only finite, non-negative amounts
// of whole paise up to the request limit are accepted.
std::optional<std::int64_t> parse_paise(std::string_view text);

// Rupees as a JSON number: 1250.5 for 125050 paise.
double rupees(std::int64_t paise);

// "1250.50" for log lines and operator output.
std::string rupee_text(std::int64_t paise);

} // namespace refservice
