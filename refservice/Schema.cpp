// Table definitions. Balances are integer paise that may never go negative; the ledger holds one row per change.
#include "refservice/Schema.h"

#include <string>

namespace refservice {
namespace {

// A history list keeps its length on the account and each row its place in the list (1 for the oldest), both
// kept by a trigger in the inserting transaction, so a page is found by place on an index instead of by counting
// and skipping the player's whole history.
struct HistoryList {
    const char* table;
    const char* count_column;
};

constexpr HistoryList history_lists[]
    = { { "bets", "bet_count" }, { "deposits", "deposit_count" }, { "withdrawals", "withdrawal_count" } };

bool has_column(Transaction& tx, const std::string& table, const std::string& column)
{
    return tx.integer("SELECT 1 FROM pragma_table_info(?) WHERE name = ?", table, column).has_value();
}

std::string ledger_definition(const std::string& name)
{
    return name + R"((
            id INTEGER PRIMARY KEY,
            account_id INTEGER NOT NULL REFERENCES accounts(id),
            wallet TEXT NOT NULL CHECK(wallet = 'deposit' OR wallet = 'win' OR wallet = 'unclear'),
            delta_paise INTEGER NOT NULL,
            kind TEXT NOT NULL,
            ref_id INTEGER NOT NULL,
            created_at INTEGER NOT NULL))";
}

// The ledger's wallet check was once a list, wallet IN ('deposit', 'win', 'unclear'), for which SQLite builds a
// temporary table on every row written: a quarter of a bet's cost. The comparisons say the same, so a store made
// with the list has its ledger copied once, ids and all, into a table that checks by comparison.
void compare_wallets_in_the_ledger(Transaction& tx)
{
    if (!tx.integer(
            "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'ledger' AND sql LIKE '%wallet IN (%'"))
        return;
    constexpr const char* columns = "id, account_id, wallet, delta_paise, kind, ref_id, created_at";
    tx.exec("CREATE TABLE " + ledger_definition("ledger_by_comparison"));
    tx.exec(std::string("INSERT INTO ledger_by_comparison(") + columns + ") SELECT " + columns + " FROM ledger");
    tx.exec("DROP TABLE ledger");
    tx.exec("ALTER TABLE ledger_by_comparison RENAME TO ledger");
}

// Stores made before places existed get them numbered from their rows, oldest first.
void keep_places(Transaction& tx, const HistoryList& list)
{
    const std::string table = list.table;
    const std::string count = list.count_column;
    if (!has_column(tx, "accounts", count)) {
        tx.exec("ALTER TABLE accounts ADD COLUMN " + count + " INTEGER NOT NULL DEFAULT 0");
        tx.exec(
            "UPDATE accounts SET " + count + " = (SELECT COUNT(*) FROM " + table + " WHERE account_id = accounts.id)");
    }
    if (!has_column(tx, table, "place")) {
        tx.exec("ALTER TABLE " + table + " ADD COLUMN place INTEGER");
        tx.exec("UPDATE " + table
            + " SET place = numbered.place FROM (SELECT id, ROW_NUMBER() OVER (PARTITION BY account_id ORDER BY id) AS "
              "place FROM "
            + table + ") AS numbered WHERE " + table + ".id = numbered.id");
    }
    tx.exec("CREATE UNIQUE INDEX IF NOT EXISTS " + table + "_place ON " + table + "(account_id, place)");
    // A row inserted with its place (bet placement numbers a whole bet list at once) has its count kept by the
    // inserting code.
    tx.exec("CREATE TRIGGER IF NOT EXISTS " + table + "_place AFTER INSERT ON " + table
        + " WHEN NEW.place IS NULL BEGIN UPDATE accounts SET " + count + " = " + count
        + " + 1 WHERE id = NEW.account_id; UPDATE " + table + " SET place = (SELECT " + count
        + " FROM accounts WHERE id = NEW.account_id) WHERE id = NEW.id; END");
}

} // namespace

void create_schema(Database& database)
{
    if (database.kind() == StoreKind::postgresql) {
        database.write(create_postgres_schema);
        return;
    }
    database.write([](Transaction& tx) {
        tx.exec(R"(CREATE TABLE IF NOT EXISTS accounts(
            id INTEGER PRIMARY KEY,
            mobile TEXT UNIQUE,
            name TEXT NOT NULL,
            password_hash TEXT,
            promocode TEXT NOT NULL UNIQUE,
            referred_by TEXT NOT NULL DEFAULT '',
            deposit_paise INTEGER NOT NULL DEFAULT 0 CHECK(deposit_paise >= 0),
            win_paise INTEGER NOT NULL DEFAULT 0 CHECK(win_paise >= 0),
            unclear_paise INTEGER NOT NULL DEFAULT 0 CHECK(unclear_paise >= 0),
            upi_id TEXT NOT NULL DEFAULT '',
            upi_holder TEXT NOT NULL DEFAULT '',
            bank_account TEXT NOT NULL DEFAULT '',
            bank_holder TEXT NOT NULL DEFAULT '',
            bank_ifsc TEXT NOT NULL DEFAULT '',
            bank_name TEXT NOT NULL DEFAULT '',
            created_at INTEGER NOT NULL))");
        tx.exec(R"(CREATE TABLE IF NOT EXISTS sessions(
            token_hash TEXT PRIMARY KEY,
            account_id INTEGER NOT NULL REFERENCES accounts(id),
            expires_at INTEGER NOT NULL))");
        tx.exec("CREATE TABLE IF NOT EXISTS " + ledger_definition("ledger"));
        compare_wallets_in_the_ledger(tx);
        // Only the operator's audit reads the ledger by account, and it reads all of it; an index by account cost
        // every money move a write to a page of its own.
        tx.exec("DROP INDEX IF EXISTS ledger_account");
        tx.exec(R"(CREATE TABLE IF NOT EXISTS otps(
            id INTEGER PRIMARY KEY,
            purpose TEXT NOT NULL CHECK(purpose IN ('register', 'reset')),
            handle TEXT NOT NULL UNIQUE,
            mobile TEXT NOT NULL,
            code TEXT NOT NULL,
            password_hash TEXT NOT NULL DEFAULT '',
            promocode TEXT NOT NULL DEFAULT '',
            attempts INTEGER NOT NULL DEFAULT 0,
            used INTEGER NOT NULL DEFAULT 0,
            created_at INTEGER NOT NULL,
            expires_at INTEGER NOT NULL))");
        tx.exec("CREATE INDEX IF NOT EXISTS otps_mobile ON otps(mobile, purpose)");
        tx.exec(R"(CREATE TABLE IF NOT EXISTS markets(
            id INTEGER PRIMARY KEY,
            name TEXT NOT NULL,
            open_minute INTEGER NOT NULL CHECK(open_minute BETWEEN 0 AND 1439),
            close_minute INTEGER NOT NULL CHECK(close_minute BETWEEN 0 AND 1439)))");
        tx.exec(R"(CREATE TABLE IF NOT EXISTS results(
            market_id INTEGER NOT NULL REFERENCES markets(id),
            draw_date TEXT NOT NULL,
            open_pana INTEGER,
            close_pana INTEGER,
            PRIMARY KEY(market_id, draw_date)))");
        tx.exec(R"(CREATE TABLE IF NOT EXISTS bets(
            id INTEGER PRIMARY KEY,
            account_id INTEGER NOT NULL REFERENCES accounts(id),
            market_id INTEGER NOT NULL REFERENCES markets(id),
            draw_date TEXT NOT NULL,
            draw INTEGER NOT NULL CHECK(draw IN (1, 2)),
            panna INTEGER NOT NULL,
            number INTEGER NOT NULL,
            points INTEGER NOT NULL CHECK(points > 0),
            win_paise INTEGER NOT NULL DEFAULT 0,
            settled INTEGER NOT NULL DEFAULT 0,
            created_at INTEGER NOT NULL))");
        // The places index serves a player's bets; this older one only cost every bet a write.
        tx.exec("DROP INDEX IF EXISTS bets_account");
        tx.exec("CREATE INDEX IF NOT EXISTS bets_draw ON bets(market_id, draw_date, settled)");
        tx.exec(R"(CREATE TABLE IF NOT EXISTS deposits(
            id INTEGER PRIMARY KEY,
            account_id INTEGER NOT NULL REFERENCES accounts(id),
            amount_paise INTEGER NOT NULL CHECK(amount_paise > 0),
            method TEXT NOT NULL,
            reference TEXT NOT NULL UNIQUE,
            state INTEGER NOT NULL DEFAULT 0,
            created_at INTEGER NOT NULL))");
        tx.exec("CREATE INDEX IF NOT EXISTS deposits_account ON deposits(account_id, id)");
        tx.exec(R"(CREATE TABLE IF NOT EXISTS payments(
            id INTEGER PRIMARY KEY,
            account_id INTEGER NOT NULL REFERENCES accounts(id),
            amount_paise INTEGER NOT NULL CHECK(amount_paise > 0),
            nonce TEXT NOT NULL UNIQUE,
            paid INTEGER NOT NULL DEFAULT 0,
            created_at INTEGER NOT NULL))");
        tx.exec(R"(CREATE TABLE IF NOT EXISTS withdrawals(
            id INTEGER PRIMARY KEY,
            account_id INTEGER NOT NULL REFERENCES accounts(id),
            amount_paise INTEGER NOT NULL CHECK(amount_paise > 0),
            type INTEGER NOT NULL CHECK(type IN (1, 2)),
            payout_detail TEXT NOT NULL,
            state INTEGER NOT NULL DEFAULT 0,
            tax_paise INTEGER NOT NULL DEFAULT 0,
            paid_paise INTEGER NOT NULL DEFAULT 0,
            created_at INTEGER NOT NULL))");
        tx.exec("CREATE INDEX IF NOT EXISTS withdrawals_account ON withdrawals(account_id, id)");
        tx.exec(R"(CREATE TABLE IF NOT EXISTS unclear_entries(
            id INTEGER PRIMARY KEY,
            account_id INTEGER NOT NULL REFERENCES accounts(id),
            market_id INTEGER NOT NULL REFERENCES markets(id),
            amount_paise INTEGER NOT NULL CHECK(amount_paise > 0),
            panna INTEGER NOT NULL,
            number INTEGER NOT NULL,
            draw INTEGER NOT NULL,
            created_at INTEGER NOT NULL))");
        tx.exec("CREATE INDEX IF NOT EXISTS unclear_account ON unclear_entries(account_id, market_id)");
        tx.exec(R"(CREATE TABLE IF NOT EXISTS upi_records(
            id INTEGER PRIMARY KEY,
            upi_id TEXT NOT NULL,
            payee TEXT NOT NULL))");
        // The first reply to each Idempotency-Key of a player's, kept for a day; the age index serves the
        // clearing of a player's old keys.
        tx.exec(R"(CREATE TABLE IF NOT EXISTS action_keys(
            account_id INTEGER NOT NULL REFERENCES accounts(id),
            idempotency_key TEXT NOT NULL,
            endpoint TEXT NOT NULL,
            reply TEXT NOT NULL,
            created_at INTEGER NOT NULL,
            PRIMARY KEY(account_id, idempotency_key)) WITHOUT ROWID)");
        tx.exec("CREATE INDEX IF NOT EXISTS action_keys_age ON action_keys(account_id, created_at)");
        for (const HistoryList& list : history_lists)
            keep_places(tx, list);
    });
}

} // namespace refservice
