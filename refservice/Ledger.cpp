// Balance changes. The column names come from the wallet kind, never from a request.
#include "refservice/Ledger.h"

#include "refservice/StoreStatements.h"

#include <string>

namespace refservice {
namespace {

// Reads, changes and audits the three wallets kept on an account's row. move_money takes fixed SQL
// for the wallet kind from sql_of and gives it to change_wallet together with the details of the
// ledger row. audit works the other way, summing the ledger again for each account and comparing
// the sums with the stored balances. All of it runs in the caller's transaction and nothing here
// commits.
struct WalletSql {
    const char* name;
    const char* update;
};

WalletSql sql_of(WalletKind wallet)
{
    switch (wallet) {
    case WalletKind::deposit:
        // The WHERE clause tests the new balance: a wallet of 500 with a delta of -600 matches no
        // row and stays as it was.
        return { "deposit",
            "UPDATE accounts SET deposit_paise = deposit_paise + ?1 WHERE id = ?2 AND deposit_paise + ?1 >= 0" };
    case WalletKind::win:
        return { "win", "UPDATE accounts SET win_paise = win_paise + ?1 WHERE id = ?2 AND win_paise + ?1 >= 0" };
    case WalletKind::unclear:
        break;
    }
    return { "unclear",
        "UPDATE accounts SET unclear_paise = unclear_paise + ?1 WHERE id = ?2 AND unclear_paise + ?1 >= 0" };
}

} // namespace

Balances balances(Transaction& tx, std::int64_t account)
{
    auto statement = tx.query("SELECT deposit_paise, win_paise, unclear_paise FROM accounts WHERE id = ?", account);
    Balances result;
    // An unknown account yields no row and so reads as three zero balances, not as an error.
    if (statement.step()) {
        result.deposit = statement.integer(0);
        result.win = statement.integer(1);
        result.unclear = statement.integer(2);
    }
    return result;
}

void move_money(Transaction& tx, std::int64_t account, WalletKind wallet, std::int64_t delta, std::string_view kind,
    std::int64_t ref, std::int64_t now)
{
    // A zero change leaves no ledger row, so callers may pass the unused part of a split payment.
    if (delta == 0)
        return;
    const WalletSql sql = sql_of(wallet);
    if (!change_wallet(tx, { sql.update, sql.name, account, delta, kind, ref, now }))
        throw DatabaseError(std::string("the ") + sql.name + " wallet of account " + std::to_string(account)
            + " cannot give " + std::to_string(-delta) + " paise");
}

AuditReport audit(Transaction& tx)
{
    AuditReport report;
    report.rows = tx.integer("SELECT COUNT(*) FROM ledger").value_or(0);
    // The LEFT JOIN keeps accounts that have no ledger rows; their sums are NULL, which COALESCE
    // turns into 0.
    auto statement = tx.query(R"(SELECT a.id, a.deposit_paise, a.win_paise, a.unclear_paise,
        COALESCE(SUM(CASE WHEN l.wallet = 'deposit' THEN l.delta_paise END), 0),
        COALESCE(SUM(CASE WHEN l.wallet = 'win' THEN l.delta_paise END), 0),
        COALESCE(SUM(CASE WHEN l.wallet = 'unclear' THEN l.delta_paise END), 0)
        FROM accounts a LEFT JOIN ledger l ON l.account_id = a.id GROUP BY a.id ORDER BY a.id)");
    while (statement.step()) {
        ++report.accounts;
        std::int64_t v[7];
        for (int i = 0; i < 7; ++i)
            v[i] = statement.integer(i);
        const bool matches = v[1] == v[4] && v[2] == v[5] && v[3] == v[6];
        // The sign is tested separately, since a negative balance could still equal its ledger
        // sum.
        if (!matches || v[1] < 0 || v[2] < 0 || v[3] < 0)
            report.mismatches.push_back("account " + std::to_string(v[0]) + ": balances " + std::to_string(v[1]) + "/"
                + std::to_string(v[2]) + "/" + std::to_string(v[3]) + " paise, ledger " + std::to_string(v[4]) + "/"
                + std::to_string(v[5]) + "/" + std::to_string(v[6]));
    }
    return report;
}

} // namespace refservice
