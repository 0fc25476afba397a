// The one way balances change: each change updates the account's wallet and writes its ledger row in the same
// transaction, so the ledger always sums to the balances.
#pragma once

#include "refservice/Database.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace refservice {

enum class WalletKind { deposit, win, unclear };

struct Balances {
    std::int64_t deposit = 0;
    std::int64_t win = 0;
    std::int64_t unclear = 0;
};

Balances balances(Transaction& tx, std::int64_t account);

// Adds `delta` (negative to take) to one wallet. Taking more than the wallet holds throws: the caller checks
// first and refuses with its own message, so this is the last guard, never the player's message.
void move_money(Transaction& tx, std::int64_t account, WalletKind wallet, std::int64_t delta, std::string_view kind,
    std::int64_t ref, std::int64_t now);

// Every account's balances against the sum of its ledger rows, and no balance below zero.
struct AuditReport {
    int accounts = 0;
    std::int64_t rows = 0;
    std::vector<std::string> mismatches; // one line per account that fails
};
AuditReport audit(Transaction& tx);

} // namespace refservice
