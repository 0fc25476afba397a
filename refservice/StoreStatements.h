// The statements that SQLite and PostgreSQL write differently, each with both forms side by side. Every other
// statement of the service is written once, in words both stores accept (? placeholders, ON CONFLICT upserts);
// the tables are written once in refservice/Schema.cpp, which reads them in PostgreSQL's words there.
#pragma once

#include "refservice/Database.h"

#include <cstdint>
#include <string>

namespace refservice {

// A player's bet list for one draw, as bet placement writes it.
struct BetRows {
    std::int64_t account = 0;
    std::int64_t market = 0;
    std::string draw_date;
    int draw = 0;
    int panna = 0;
    std::int64_t now = 0;
    // The place in the player's list after which the bets go, in list order.
    std::int64_t after_place = 0;
    // [[number, points], ...]
    std::string numbers_and_points;
    std::size_t count = 0;
};

// Inserts the whole list in one statement and returns the first bet's id.
std::int64_t insert_bets(Transaction& tx, const BetRows& rows);

} // namespace refservice
