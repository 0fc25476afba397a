// Operator commands. They run in their own process beside the service, on the same store; SQLite's locking and
// the checks inside each transaction keep the two from deciding anything twice.
#include "refservice/Operator.h"

#include "refservice/Accounts.h"
#include "refservice/Form.h"
#include "refservice/GameRules.h"
#include "refservice/Ledger.h"
#include "refservice/Markets.h"
#include "refservice/Money.h"
#include "refservice/Payments.h"

namespace refservice::operator_commands {
namespace {

// Turns operator commands into transactions and their outcome into text for the operator.
// Arguments are converted and checked first, with bad ones ending in a Refusal, and each command
// then runs a single read or write transaction. Settling, deciding requests and crediting are left
// to the shared functions of refservice, so the commands here mainly translate: words such as open
// and close become draw numbers, rupee texts become paise, and the returned records become
// sentences. audit also returns a flag beside its text.
int draw_number(const std::string& draw)
{
    if (draw == "open")
        return rules::open_draw;
    if (draw == "close")
        return rules::close_draw;
    throw Refusal("the draw is open or close, not " + draw);
}

std::string rupees_text(std::int64_t paise)
{
    // 125050 paise reads "Rs 1250.50"; unlike the sign used in replies to players, this prefix is
    // plain ASCII.
    return "Rs " + rupee_text(paise);
}

// Turns a missing market into a Refusal that names the id, so callers can use the result without a
// test. It returns a copy that does not depend on the query.
Market require_market(Transaction& tx, std::int64_t id)
{
    const auto market = market_by_id(tx, id);
    if (!market)
        throw Refusal("no market " + std::to_string(id));
    return *market;
}

} // namespace

std::string markets(Context& context)
{
    return context.database.read([&](Transaction& tx) {
        std::string out;
        for (const Market& market : all_markets(tx))
            out += std::to_string(market.id) + "  " + market.name + "  " + clock_text(market.open_minute) + " - "
                + clock_text(market.close_minute) + "  " + latest_result_text(tx, market.id) + "\n";
        return out.empty() ? std::string("no markets\n") : out;
    });
}

std::string add_market(Context& context, const std::string& name, const std::string& open, const std::string& close)
{
    const int open_minute = parse_clock(open);
    const int close_minute = parse_clock(close);
    // parse_clock answers an unreadable time with a negative number, so this test has to come
    // before the two times are compared.
    if (open_minute < 0 || close_minute < 0)
        throw Refusal("times are HH:MM, 24-hour");
    // Equal times are refused too, and a market cannot run past midnight: 22:00 to 01:00 would be
    // minute 1320 against 60. draw_takes_bets relies on this, as it compares with the seconds of a
    // single local day.
    if (open_minute >= close_minute)
        throw Refusal("the open time must come before the close time");
    if (name.empty() || name.size() > 64 || !valid_utf8(name))
        throw Refusal("the name must be 1 to 64 characters");
    return context.database.write([&](Transaction& tx) {
        // Without the qualifier, name lookup would stop at the command of the same name in this
        // namespace and never reach the store function.
        const std::int64_t id = refservice::add_market(tx, name, open_minute, close_minute);
        return "added market " + std::to_string(id) + " " + name + ", open draw until " + clock_text(open_minute)
            + ", close draw until " + clock_text(close_minute) + "\n";
    });
}

std::string declare_result(
    Context& context, std::int64_t market_id, const std::string& draw, int pana, const std::string& date)
{
    // Only open_draw or close_draw can come out of this. That matters because
    // refservice::declare_result treats everything but open_draw as the close draw.
    const int draw_value = draw_number(draw);
    // An empty date stands for today in local time.
    const std::string day = date.empty() ? local_moment(context.now()).date : date;
    if (!valid_date(day))
        throw Refusal("the date is YYYY-MM-DD");
    // The text comparison gives date order only for well-formed YYYY-MM-DD, so valid_date has to
    // run first. Today itself is allowed.
    if (day > local_moment(context.now()).date)
        throw Refusal("a result cannot be declared for a day still to come");
    return context.database.write([&](Transaction& tx) {
        const Market market = require_market(tx, market_id);
        // The result and the settlement of its bets belong to this one transaction, and the counts
        // in the reply are those of this run alone.
        const Settlement settlement = refservice::declare_result(tx, market.id, day, draw_value, pana, context.now());
        char pana_text[8];
        std::snprintf(pana_text, sizeof pana_text, "%03d", pana);
        return market.name + " " + draw + " result " + pana_text + " (ank " + std::to_string(rules::ank_of(pana))
            + ") for " + day + ": " + std::to_string(settlement.bets) + " bets settled, "
            + std::to_string(settlement.winners) + " won, " + rupees_text(settlement.paid_paise)
            + " paid into winnings\n";
    });
}

std::string pending(Context& context)
{
    return context.database.read([&](Transaction& tx) {
        std::string out;
        auto deposits = tx.query(R"(SELECT d.id, COALESCE(a.mobile, 'guest ' || a.id), d.amount_paise, d.method,
            d.reference, d.created_at FROM deposits d JOIN accounts a ON a.id = d.account_id WHERE d.state = 0 ORDER BY d.id)");
        // What players typed is shown escaped wherever it could steer the terminal.
        while (deposits.step())
            out += "deposit " + std::to_string(deposits.integer(0)) + "  " + escaped(deposits.text(1)) + "  "
                + rupees_text(deposits.integer(2)) + "  " + deposits.text(3) + " " + escaped(deposits.text(4)) + "  "
                + moment_text(deposits.integer(5)) + "\n";
        auto withdrawals = tx.query(R"(SELECT w.id, COALESCE(a.mobile, 'guest ' || a.id), w.amount_paise,
            w.payout_detail, w.created_at FROM withdrawals w JOIN accounts a ON a.id = w.account_id
            WHERE w.state = 0 ORDER BY w.id)");
        while (withdrawals.step())
            out += "withdrawal " + std::to_string(withdrawals.integer(0)) + "  " + escaped(withdrawals.text(1)) + "  "
                + rupees_text(withdrawals.integer(2)) + "  to " + escaped(withdrawals.text(3)) + "  "
                + moment_text(withdrawals.integer(4)) + "\n";
        return out.empty() ? std::string("nothing pending\n") : out;
    });
}

std::string decide_deposit(Context& context, std::int64_t deposit, Verdict verdict)
{
    const bool approve = verdict == Verdict::approve;
    return context.database.write([&](Transaction& tx) {
        // The time goes only to the approving branch, the one that credits a wallet. A rejected
        // deposit has nothing to take back, since reporting it credited nothing.
        const Decision decision = approve ? approve_deposit(tx, deposit, context.now()) : reject_deposit(tx, deposit);
        // The operator gives just an id; amount and account come from the decision, so the reply
        // shows what was really decided.
        return std::string(approve ? "approved" : "rejected") + " deposit " + std::to_string(deposit) + " of "
            + rupees_text(decision.amount_paise) + " for account " + std::to_string(decision.account)
            + (approve ? ", credited to the deposit wallet\n" : "\n");
    });
}

std::string decide_withdrawal(Context& context, std::int64_t withdrawal, Verdict verdict)
{
    const bool approve = verdict == Verdict::approve;
    return context.database.write([&](Transaction& tx) {
        // The reverse of decide_deposit: the amount left the winnings when it was requested, so
        // approving only marks it paid, and rejecting is the branch that returns money and needs
        // the time.
        const Decision decision
            = approve ? approve_withdrawal(tx, withdrawal) : reject_withdrawal(tx, withdrawal, context.now());
        return std::string(approve ? "approved" : "rejected") + " withdrawal " + std::to_string(withdrawal) + " of "
            + rupees_text(decision.amount_paise) + " for account " + std::to_string(decision.account)
            + (approve ? ", marked paid\n" : ", refunded to the winnings wallet\n");
    });
}

std::string credit_unclear(Context& context, const std::string& mobile, std::int64_t market, const std::string& amount,
    int panna, std::int64_t number, const std::string& draw)
{
    const auto paise = parse_paise(amount);
    // parse_paise already turns away negative and unreadable texts but accepts 0, which would make
    // an empty entry, so zero is refused here.
    if (!paise || *paise <= 0)
        throw Refusal("the amount must be a positive number of rupees");
    if (panna < 1 || panna > 10)
        throw Refusal("the kind of an unclear entry is 1 to 10");
    const int draw_value = draw_number(draw);
    return context.database.write([&](Transaction& tx) {
        // The account is found by mobile number, so a guest, who has none, cannot be credited
        // through this command.
        const auto account = account_by_mobile(tx, mobile);
        if (!account)
            throw Refusal("no account with mobile " + mobile);
        const Market found = require_market(tx, market);
        const std::int64_t entry
            = refservice::credit_unclear(tx, *account, found.id, *paise, panna, number, draw_value, context.now());
        return "unclear entry " + std::to_string(entry) + ": " + rupees_text(*paise) + " for " + mobile + " in "
            + found.name + "\n";
    });
}

std::string add_upi(Context& context, const std::string& upi_id, const std::string& payee)
{
    if (upi_id.find('@') == std::string::npos || upi_id.size() > 64 || payee.empty() || payee.size() > 64
        || !valid_utf8(payee))
        throw Refusal("give a UPI id such as name@bank and a payee name of up to 64 characters");
    return context.database.write([&](Transaction& tx) {
        // The id printed below also decides the picture GetUpi names for this record: record 4 is
        // sent to players with upi/4.png.
        tx.exec("INSERT INTO upi_records(upi_id, payee) VALUES(?, ?)", upi_id, payee);
        return "added UPI record " + std::to_string(tx.last_insert_id()) + " " + upi_id + "\n";
    });
}

AuditOutcome audit(Context& context)
{
    // A read transaction is enough, because the audit reports mismatches and repairs nothing.
    return context.database.read([&](Transaction& tx) {
        const AuditReport report = refservice::audit(tx);
        AuditOutcome outcome;
        // The flag carries the verdict on its own, so a caller need not search the text for it.
        outcome.consistent = report.mismatches.empty();
        for (const std::string& line : report.mismatches)
            outcome.text += line + "\n";
        // The summary comes last, after one line for each mismatch; with none it is the whole
        // text.
        outcome.text += std::string(outcome.consistent ? "ledger consistent: " : "ledger INCONSISTENT: ")
            + std::to_string(report.accounts) + " accounts, " + std::to_string(report.rows) + " ledger rows\n";
        return outcome;
    });
}

} // namespace refservice::operator_commands
