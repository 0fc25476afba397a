// Money that comes in and goes out: deposit and withdrawal requests and their decisions, unclear-wallet
// credits. Each function runs inside the caller's transaction.
#pragma once

#include "refservice/Database.h"

#include <cstdint>
#include <string>

namespace refservice {

// Request states as the histories report them.
inline constexpr int request_pending = 0;
inline constexpr int request_paid = 1;
inline constexpr int request_rejected = 3;

struct Decision {
    std::int64_t account = 0;
    std::int64_t amount_paise = 0;
};

// Credits a pending deposit to the deposit wallet, or marks it rejected. Refuses one already decided.
Decision approve_deposit(Transaction& tx, std::int64_t deposit, std::int64_t now);
Decision reject_deposit(Transaction& tx, std::int64_t deposit);

// Marks a pending withdrawal paid (its amount left the winnings when it was requested), or rejects it and gives
// the amount back to the winnings.
Decision approve_withdrawal(Transaction& tx, std::int64_t withdrawal);
Decision reject_withdrawal(Transaction& tx, std::int64_t withdrawal, std::int64_t now);

// An entry of the unclear wallet for one market: `panna` names its kind (1 to 10, as the unclear history names
// them), `number` and `draw` what it came from.
std::int64_t credit_unclear(Transaction& tx, std::int64_t account, std::int64_t market, std::int64_t amount_paise,
    int panna, std::int64_t number, int draw, std::int64_t now);

// A deposit paid on the payment page: recorded as paid and credited at once.
std::int64_t record_online_deposit(
    Transaction& tx, std::int64_t account, std::int64_t amount_paise, const std::string& reference, std::int64_t now);

} // namespace refservice
