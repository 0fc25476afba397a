// Accounts and their sign-in sessions, and the two reply records that describe an account: the profile and the
// wallet record.
#pragma once

#include "refservice/Context.h"
#include "refservice/Ledger.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace refservice {

using Json = nlohmann::ordered_json;

// Refusal text for a missing, unknown or expired token.
inline constexpr const char* session_expired = "Session expired. Please sign in again.";

// The account a token was issued to, while it is valid.
std::optional<std::int64_t> account_of_token(Transaction& tx, const std::string& token, std::int64_t now);
// As above, but refuses without one.
std::int64_t require_account(Transaction& tx, const std::string& token, std::int64_t now);

// Issues a new token for the account.
std::string open_session(Transaction& tx, const Settings& settings, std::int64_t account, std::int64_t now);

// A new account; `mobile` empty makes a guest. Returns its id.
std::int64_t create_account(Transaction& tx, const std::string& mobile, const std::string& name,
    const std::string& password_hash, const std::string& referred_by, std::int64_t now);

std::optional<std::int64_t> account_by_mobile(Transaction& tx, const std::string& mobile);
bool promocode_exists(Transaction& tx, const std::string& promocode);

// The profile record (the client's AllResonseData), status 1.
Json profile_record(Transaction& tx, const Settings& settings, std::int64_t account, const std::string& token,
    const std::string& message);
// The wallet record (the client's walletdataApi), status 1.
Json wallet_record(Transaction& tx, std::int64_t account, const std::string& message);
Json wallet_record(const Balances& money, const std::string& message);

// A ten-digit mobile number?
bool valid_mobile(const std::string& text);
// New passwords: 5 to 64 bytes, the client's own minimum for a changed password.
void check_new_password(const std::string& password);

} // namespace refservice
