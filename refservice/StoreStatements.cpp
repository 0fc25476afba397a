// Both stores read the bet list from its JSON text in the statement itself, so a list of any length is one
// statement: on SQLite each statement of a savepoint keeps a journal of its own.
#include "refservice/StoreStatements.h"

namespace refservice {

std::int64_t insert_bets(Transaction& tx, const BetRows& rows)
{
    if (tx.kind() == StoreKind::sqlite) {
        tx.exec(R"(INSERT INTO bets(account_id, market_id, draw_date, draw, panna, number, points, created_at, place)
                SELECT ?, ?, ?, ?, ?, value->>0, value->>1, ?, ? + key + 1 FROM json_each(?))",
            rows.account, rows.market, rows.draw_date, rows.draw, rows.panna, rows.now, rows.after_place,
            rows.numbers_and_points);
        // One writer: the list's ids follow each other.
        return tx.last_insert_id() - static_cast<std::int64_t>(rows.count) + 1;
    }
    // Instances insert side by side, so the list's ids need not follow each other: the first is asked for.
    return tx
        .integer(R"(WITH placed AS (
                INSERT INTO bets(account_id, market_id, draw_date, draw, panna, number, points, created_at, place)
                SELECT ?, ?, ?, ?, ?, (value->>0)::bigint, (value->>1)::bigint, ?, ? + key
                FROM json_array_elements(?::json) WITH ORDINALITY AS list(value, key) ORDER BY key
                RETURNING id)
            SELECT MIN(id) FROM placed)",
            rows.account, rows.market, rows.draw_date, rows.draw, rows.panna, rows.now, rows.after_place,
            rows.numbers_and_points)
        .value_or(0);
}

} // namespace refservice
