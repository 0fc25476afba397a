// The statements that SQLite and PostgreSQL write differently, each with both forms side by side. Every other
// statement of the service is written once, in words both stores accept (? placeholders, ON CONFLICT upserts);
// the tables are written once in refservice/Schema.cpp, which reads them in PostgreSQL's words there. On
// PostgreSQL every statement is a round trip to the server, so there a change and the rows it implies go in one.
#pragma once

#include "refservice/Database.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace refservice {

// A player's bet list for one draw, as bet placement writes it.
struct BetRows {
    std::int64_t account = 0;
    std::int64_t market = 0;
    std::string draw_date;
    int draw = 0;
    int panna = 0;
    std::int64_t now = 0;
    // The player's bet count before the list, after which its places follow in list order; the count is raised
    // by the list's length in the same statement on PostgreSQL.
    std::int64_t after_place = 0;
    // [[number, points], ...]
    std::string numbers_and_points;
    std::size_t count = 0;
};

// Raises the player's bet count by the list's length, inserts the whole list, and returns the first bet's id.
std::int64_t insert_bets(Transaction& tx, const BetRows& rows);

// One change of a wallet and its ledger row. `update` changes the wallet by ?1 for the account ?2 unless that would
// take it below 0; the row names the wallet and the change's kind, what it refers to and when. False when the
// wallet could not give that much; nothing is written then.
struct WalletChange {
    const char* update;
    const char* wallet;
    std::int64_t account = 0;
    std::int64_t delta = 0;
    std::string_view kind;
    std::int64_t ref = 0;
    std::int64_t now = 0;
};
bool change_wallet(Transaction& tx, const WalletChange& change);

} // namespace refservice
