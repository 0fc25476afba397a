// Removes the values of secret-bearing JSON fields from text that is about to be logged.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace platform::log {

// What a hidden value is replaced with; string values keep their quotes around it.
inline constexpr std::string_view hidden_marker = "<hidden>";

// Returns text with the value of every field named in secret_keys replaced by hidden_marker, the names
// compared as a JSON reader decodes them (escapes such as "vert\u006fken" undone). The text
// need not be valid JSON: it may be truncated, embedded in other text, or hold JSON encoded inside a JSON
// string (\"vertoken\":\"...\"). Text without such a field comes back unchanged. Linear in the text's length.
std::string redact_secrets(std::string_view text, std::span<const std::string> secret_keys);

}
