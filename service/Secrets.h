// The secrets the service's exchanges carry (the token, passwords, OTPs), named once by where they travel, so
// that the log and the script driver leave out the same ones.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace service {

// Reply fields whose values never reach a log line.
const std::vector<std::string>& secret_reply_fields();

// Reply fields of the player's payout details that log lines show masked: the bank account number and the UPI id.
const std::vector<std::string>& masked_reply_fields();

// A form field that carries a secret, by its name on the endpoint the form is sent to.
bool is_secret_form_field(std::string_view url, std::string_view name);

// A stored value that is a secret.
bool is_secret_pref(std::string_view key);

// What precedes the token in the query of a URL the client opens (the payment page).
inline constexpr std::string_view token_query = "&token=";

}
