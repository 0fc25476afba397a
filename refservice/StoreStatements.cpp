// Both stores read the bet list from its JSON text in the statement itself, so a list of any length is one
// statement: on SQLite each statement of a savepoint keeps a journal of its own.
#include "refservice/StoreStatements.h"

namespace refservice {

std::int64_t insert_bets(Transaction& tx, const BetRows& rows)
{
    const auto count = static_cast<std::int64_t>(rows.count);
    if (tx.kind() == StoreKind::sqlite) {
        tx.exec("UPDATE accounts SET bet_count = bet_count + ? WHERE id = ?", count, rows.account);
        tx.exec(R"(INSERT INTO bets(account_id, market_id, draw_date, draw, panna, number, points, created_at, place)
                SELECT ?, ?, ?, ?, ?, value->>0, value->>1, ?, ? + key + 1 FROM json_each(?))",
            rows.account, rows.market, rows.draw_date, rows.draw, rows.panna, rows.now, rows.after_place,
            rows.numbers_and_points);
        // One writer: the list's ids follow each other.
        return tx.last_insert_id() - count + 1;
    }
    // Instances insert side by side, so the list's ids need not follow each other: the first is asked for.
    return tx
        .integer(R"(WITH counted AS (
                UPDATE accounts SET bet_count = bet_count + ?1 WHERE id = ?2 RETURNING id),
            placed AS (
                INSERT INTO bets(account_id, market_id, draw_date, draw, panna, number, points, created_at, place)
                SELECT counted.id, ?3, ?4, ?5, ?6, (value->>0)::bigint, (value->>1)::bigint, ?7, ?8 + key
                FROM counted, json_array_elements(?9::json) WITH ORDINALITY AS list(value, key) ORDER BY key
                RETURNING id)
            SELECT MIN(id) FROM placed)",
            count, rows.account, rows.market, rows.draw_date, rows.draw, rows.panna, rows.now, rows.after_place,
            rows.numbers_and_points)
        .value_or(0);
}

bool change_wallet(Transaction& tx, const WalletChange& change)
{
    constexpr const char* ledger_row = "INSERT INTO ledger(account_id, wallet, delta_paise, kind, ref_id, created_at) "
                                       "VALUES(?2, ?3, ?1, ?4, ?5, ?6)";
    if (tx.kind() == StoreKind::sqlite) {
        tx.exec(change.update, change.delta, change.account);
        if (tx.changes() != 1)
            return false;
        tx.exec(ledger_row, change.delta, change.account, change.wallet, change.kind, change.ref, change.now);
        return true;
    }
    // The row is written only for the account the update changed, so it counts 1 exactly when the wallet gave.
    tx.exec(std::string("WITH changed AS (") + change.update
            + " RETURNING id) INSERT INTO ledger(account_id, wallet, delta_paise, kind, ref_id, created_at) "
              "SELECT id, ?3, ?1, ?4, ?5, ?6 FROM changed",
        change.delta, change.account, change.wallet, change.kind, change.ref, change.now);
    return tx.changes() == 1;
}

} // namespace refservice
