// Removes secrets from text that is about to be logged, and masks the payout details in it.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace platform::log {

// What a hidden value is replaced with; string values keep their quotes around it.
inline constexpr std::string_view hidden_marker = "<hidden>";

// How many characters of a masked value stay readable, at its end; the others become '*'.
inline constexpr std::size_t masked_characters_kept = 4;

// What redact_secrets leaves out of a text.
struct Redaction {
    std::span<const std::string> secret_keys = {};   // fields whose values are hidden
    std::span<const std::string> secret_values = {}; // texts hidden wherever they stand
    std::span<const std::string> masked_keys = {};   // fields whose values keep only their last characters
    std::size_t longest = std::string_view::npos;    // bytes of the text's start that are kept
};

// Returns text with the value of every field named in secret_keys replaced by hidden_marker, and the value of
// every field named in masked_keys masked, the names compared as a JSON reader decodes them (escapes such as
// "vert\u006fken" undone). Every place where one of secret_values, or the string value of a secret field, stands
// is hidden too, whatever surrounds it: as it is, or spelled with JSON escapes once or twice (as a reply, or a
// reply encoded inside a JSON string, would write it). A text holding more distinct secret values than a line can
// be searched for is hidden whole. The text need not be valid JSON: it may be truncated, embedded in other text,
// or hold JSON encoded inside a JSON string (\"vertoken\":\"...\"). Text without such a field or value comes back
// unchanged. A text longer than `longest` keeps its start, then says how many bytes were left out; a hidden or
// masked value across the cut is kept whole, as its marker, so that no part of it shows. Linear in the text's
// length for a given number of secret values.
std::string redact_secrets(std::string_view text, const Redaction& redaction);

}
