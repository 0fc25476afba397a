// What player text may hold, how the operator's terminal shows what is stored, and the one form of a UPI
// transaction reference that the duplicate check compares.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace refservice {

bool valid_utf8(std::string_view text);

// Control characters (C0, DEL, C1) and the bidirectional marks, embeddings, overrides and isolates: none of them
// shows as itself, and on a terminal they move or hide what follows.
bool hidden_control(std::uint32_t code);

// Valid UTF-8 text with no hidden control in it?
bool plain_text(std::string_view text);

// The text with every hidden control (and every byte that is not UTF-8) written as \u{XXXX} or \xNN, for the
// operator's output.
std::string escaped(std::string_view text);

// A transaction reference without spacing or invisible characters, full-width forms folded and letters in
// upper case; nothing when what is left is not ASCII letters and digits alone.
std::optional<std::string> canonical_reference(std::string_view text);

} // namespace refservice
