// Decisions on requests. Each checks the request's state inside the transaction, so two operators deciding
// the same request at once cannot pay it twice.
#include "refservice/Payments.h"

#include "refservice/Form.h"
#include "refservice/Ledger.h"

namespace refservice {
namespace {

// Moves deposit and withdrawal requests out of the pending state and books the wallet change that
// goes with each decision. Every decision first loads its row through pending_request, which
// refuses an unknown id or a request already decided, so nothing is written in those cases. The
// state update and move_money then share the caller's transaction, which keeps the request and the
// balance in step. The select passed in must yield account, amount and state in that order,
// because the columns are read by position. Unclear credits and online deposits have no pending
// step: they insert their row and credit it at once.
Decision pending_request(Transaction& tx, const char* select, std::int64_t id, const char* what)
{
    auto statement = tx.query(select, id);
    if (!statement.step())
        throw Refusal(std::string("No ") + what + " " + std::to_string(id));
    if (statement.integer(2) != request_pending)
        throw Refusal(std::string("The ") + what + " " + std::to_string(id) + " is already decided");
    return { statement.integer(0), statement.integer(1) };
}

Decision pending_deposit(Transaction& tx, std::int64_t id)
{
    return pending_request(tx, "SELECT account_id, amount_paise, state FROM deposits WHERE id = ?", id, "deposit");
}

Decision pending_withdrawal(Transaction& tx, std::int64_t id)
{
    return pending_request(
        tx, "SELECT account_id, amount_paise, state FROM withdrawals WHERE id = ?", id, "withdrawal");
}

} // namespace

Decision approve_deposit(Transaction& tx, std::int64_t deposit, std::int64_t now)
{
    const Decision decision = pending_deposit(tx, deposit);
    tx.exec("UPDATE deposits SET state = ? WHERE id = ?", request_paid, deposit);
    // The deposit id goes along as the reference of the money move, which ties the wallet change
    // to its request.
    move_money(tx, decision.account, WalletKind::deposit, decision.amount_paise, "deposit", deposit, now);
    return decision;
}

Decision reject_deposit(Transaction& tx, std::int64_t deposit)
{
    const Decision decision = pending_deposit(tx, deposit);
    tx.exec("UPDATE deposits SET state = ? WHERE id = ?", request_rejected, deposit);
    return decision;
}

Decision approve_withdrawal(Transaction& tx, std::int64_t withdrawal)
{
    const Decision decision = pending_withdrawal(tx, withdrawal);
    // No wallet is touched here; only the payout is worked out. An amount of 100000 paise with a
    // tax of 3000 gives paid_paise 97000.
    tx.exec("UPDATE withdrawals SET state = ?, paid_paise = amount_paise - tax_paise WHERE id = ?", request_paid,
        withdrawal);
    return decision;
}

Decision reject_withdrawal(Transaction& tx, std::int64_t withdrawal, std::int64_t now)
{
    const Decision decision = pending_withdrawal(tx, withdrawal);
    tx.exec("UPDATE withdrawals SET state = ? WHERE id = ?", request_rejected, withdrawal);
    // The refund is the full amount_paise, with no tax taken off, because the tax only reduces
    // what an approval pays out.
    move_money(tx, decision.account, WalletKind::win, decision.amount_paise, "withdrawal refund", withdrawal, now);
    return decision;
}

std::int64_t credit_unclear(Transaction& tx, std::int64_t account, std::int64_t market, std::int64_t amount_paise,
    int panna, std::int64_t number, int draw, std::int64_t now)
{
    tx.exec(R"(INSERT INTO unclear_entries(account_id, market_id, amount_paise, panna, number, draw, created_at)
        VALUES(?, ?, ?, ?, ?, ?, ?))",
        account, market, amount_paise, panna, number, draw, now);
    // Read straight after the insert, since a later insert on the same connection would replace
    // the value.
    const std::int64_t entry = tx.last_insert_id();
    move_money(tx, account, WalletKind::unclear, amount_paise, "unclear credit", entry, now);
    return entry;
}

std::int64_t record_online_deposit(
    Transaction& tx, std::int64_t account, std::int64_t amount_paise, const std::string& reference, std::int64_t now)
{
    // The reference column is UNIQUE, so a second deposit with the same reference fails at this
    // insert, before any money moves. The row starts out as paid, so pending_request will refuse a
    // later decision on it.
    tx.exec(
        "INSERT INTO deposits(account_id, amount_paise, method, reference, state, created_at) VALUES(?, ?, ?, ?, ?, ?)",
        account, amount_paise, "Online", reference, request_paid, now);
    const std::int64_t deposit = tx.last_insert_id();
    move_money(tx, account, WalletKind::deposit, amount_paise, "deposit", deposit, now);
    return deposit;
}

} // namespace refservice
