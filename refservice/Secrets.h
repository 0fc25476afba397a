// Passwords, tokens and codes: hashed with libsodium before they are stored, random from its generator.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace refservice::secrets {

// Call once before any other function here.
void initialise();

// Argon2id at the OWASP minimum (19 MiB, two passes): slow enough to resist guessing, cheap enough that eight
// sign-ins at once do not exhaust a small machine. At most hashes_at_once() run at once, one per core, whatever
// the number of callers; a caller waits for a turn, or is refused as busy when the line of waiting callers is full.
std::string hash_password(std::string_view password);
bool verify_password(const std::string& hash, std::string_view password);
std::size_t hashes_at_once();

// 32 random bytes as 64 hex digits: the sign-in token and the OTP handle.
std::string random_token();
// A digest of a token (or of an OTP with its handle), so that the store holds no usable secret.
std::string digest(std::string_view text);

// A code of `digits` decimal digits, uniformly drawn.
std::string random_code(int digits);

// Constant-time comparison of two digests.
bool same(std::string_view a, std::string_view b);

} // namespace refservice::secrets
