// Market rows, results and settlement.
#include "refservice/Markets.h"

#include "refservice/Form.h"
#include "refservice/Ledger.h"

#include <cstdio>

namespace refservice {
namespace {

// Reads markets and results from the store and settles bets against them. A pana not yet declared
// is read as -1, and the tests for < 0 and >= 0 here and in the callers depend on that.
// declare_result checks the day's state through result_of, writes the new pana and then settles
// the bets it decides within the caller's transaction, paying winners through move_money. Both
// market queries must keep the column order id, name, open_minute, close_minute, because rows are
// read by position.
Market market_from(Statement& statement)
{
    return { statement.integer(0), statement.text(1), static_cast<int>(statement.integer(2)),
        static_cast<int>(statement.integer(3)) };
}

// Pads with zeros, so 7 reads "007" and a pana always shows three digits.
std::string pana_text(int pana)
{
    char text[8];
    std::snprintf(text, sizeof text, "%03d", pana);
    return text;
}

} // namespace

std::vector<Market> all_markets(Transaction& tx)
{
    std::vector<Market> markets;
    auto statement = tx.query("SELECT id, name, open_minute, close_minute FROM markets ORDER BY id");
    while (statement.step())
        markets.push_back(market_from(statement));
    return markets;
}

std::optional<Market> market_by_id(Transaction& tx, std::int64_t id)
{
    auto statement = tx.query("SELECT id, name, open_minute, close_minute FROM markets WHERE id = ?", id);
    if (!statement.step())
        return std::nullopt;
    return market_from(statement);
}

std::int64_t add_market(Transaction& tx, const std::string& name, int open_minute, int close_minute)
{
    // COALESCE turns the NULL of an empty table into 0, so the first market gets id 1; after 1, 2
    // and 3 comes 4.
    const std::int64_t id = tx.integer("SELECT COALESCE(MAX(id), 0) + 1 FROM markets").value_or(1);
    tx.exec("INSERT INTO markets(id, name, open_minute, close_minute) VALUES(?, ?, ?, ?)", id, name, open_minute,
        close_minute);
    return id;
}

rules::DrawResult result_of(Transaction& tx, std::int64_t market, const std::string& date)
{
    auto statement = tx.query(
        "SELECT COALESCE(open_pana, -1), COALESCE(close_pana, -1) FROM results WHERE market_id = ? AND draw_date = ?",
        market, date);
    rules::DrawResult result;
    if (statement.step()) {
        result.open_pana = static_cast<int>(statement.integer(0));
        result.close_pana = static_cast<int>(statement.integer(1));
    }
    return result;
}

std::string latest_result_text(Transaction& tx, std::int64_t market)
{
    // Days without an open result are skipped, so open is a real pana below and only close needs a
    // test for -1.
    auto statement = tx.query(R"(SELECT COALESCE(open_pana, -1), COALESCE(close_pana, -1) FROM results
        WHERE market_id = ? AND open_pana IS NOT NULL ORDER BY draw_date DESC LIMIT 1)",
        market);
    if (!statement.step())
        return "***-**-***";
    const int open = static_cast<int>(statement.integer(0));
    const int close = static_cast<int>(statement.integer(1));
    const std::string open_ank = std::to_string(rules::ank_of(open));
    if (close < 0)
        return pana_text(open) + "-" + open_ank + "*-***";
    return pana_text(open) + "-" + open_ank + std::to_string(rules::ank_of(close)) + "-" + pana_text(close);
}

bool draw_takes_bets(const Market& market, const rules::DrawResult& today, int draw, int second_of_day)
{
    // The closing minute itself is excluded: an open_minute of 600 is second 36000, so 35999 still
    // takes bets and 36000 does not.
    if (draw == rules::open_draw)
        return today.open_pana < 0 && second_of_day < market.open_minute * 60;
    if (draw == rules::close_draw)
        return today.close_pana < 0 && second_of_day < market.close_minute * 60;
    return false;
}

Settlement declare_result(
    Transaction& tx, std::int64_t market, const std::string& date, int draw, int pana, std::int64_t now)
{
    if (rules::pana_kind(pana) == 0)
        throw Refusal(std::to_string(pana) + " is not a pana");
    rules::DrawResult result = result_of(tx, market, date);
    if (draw == rules::open_draw) {
        if (result.open_pana >= 0)
            throw Refusal("The open result of this day is already declared");
        result.open_pana = pana;
        // Creates the day's row, or fills in the open pana if the row already exists. The close
        // branch can use a plain UPDATE because it insists on an open pana first.
        tx.exec("INSERT INTO results(market_id, draw_date, open_pana) VALUES(?, ?, ?) "
                "ON CONFLICT(market_id, draw_date) DO UPDATE SET open_pana = excluded.open_pana",
            market, date, pana);
    } else {
        // Every draw value other than open_draw lands here, so the caller must pass nothing but
        // the two known draws.
        if (result.open_pana < 0)
            throw Refusal("Declare the open result first");
        if (result.close_pana >= 0)
            throw Refusal("The close result of this day is already declared");
        result.close_pana = pana;
        tx.exec("UPDATE results SET close_pana = ? WHERE market_id = ? AND draw_date = ?", pana, market, date);
    }

    Settlement settlement;
    struct Decided {
        std::int64_t id, account, win;
    };
    // Decisions are collected first and written afterwards, so the SELECT never steps through rows
    // whose settled column is changing under it.
    std::vector<Decided> decided;
    // settled = 0 keeps bets decided by the open result from being paid again when the close
    // result arrives.
    auto bets = tx.query("SELECT id, account_id, draw, panna, number, points FROM bets WHERE market_id = ? AND "
                         "draw_date = ? AND settled = 0",
        market, date);
    while (bets.step()) {
        const int bet_draw = static_cast<int>(bets.integer(2));
        const int panna = static_cast<int>(bets.integer(3));
        // The open result decides only the open-draw bets that need nothing of the close draw.
        if (draw == rules::open_draw && rules::needs_close_result(panna, bet_draw))
            continue;
        // result already holds the pana just declared. On the close result nothing is skipped, so
        // open-draw bets left waiting earlier are settled here too.
        decided.push_back({ bets.integer(0), bets.integer(1),
            rules::winnings_paise(panna, bet_draw, bets.integer(4), bets.integer(5), result) });
    }
    for (const Decided& bet : decided) {
        // A bet that wins nothing is marked as well; it counts in settlement.bets but causes no
        // wallet move.
        tx.exec("UPDATE bets SET settled = 1, win_paise = ? WHERE id = ?", bet.win, bet.id);
        ++settlement.bets;
        if (bet.win > 0) {
            ++settlement.winners;
            settlement.paid_paise += bet.win;
            move_money(tx, bet.account, WalletKind::win, bet.win, "win", bet.id, now);
        }
    }
    return settlement;
}

} // namespace refservice
