// The paged histories (ten records a page, newest first) and the unclear-wallet entries of one market.
#include "refservice/Endpoints.h"

#include "refservice/GameRules.h"
#include "refservice/Money.h"
#include "refservice/Payments.h"

namespace refservice {
namespace {

// Lists the signed-in account's deposits, withdrawals and bets in pages, and its unclear entries
// for one market in full. The paged lists share read_page, which resolves the token, reads the
// list length from the accounts row and turns the page number into a range of places for the
// query. This relies on each list numbering its rows from 1 up to the stored count without gaps.
// Count and rows are read in the same transaction, so the pagination fits the rows beside it.
constexpr int page_size = 10;

// A page of a list newest first, as the places (1 for the oldest) of its rows: newest down to above oldest.
struct Page {
    std::int64_t account = 0;
    int number = 1;
    std::int64_t records = 0;
    std::int64_t newest = 0;
    std::int64_t oldest = 0;
};

// count_sql reads the length of the list that the account keeps.
Page read_page(Transaction& tx, const Form& form, std::int64_t now, const char* count_sql)
{
    const std::string token = form.text("verToken", 128);
    const int page = form.integer("page");
    // Page 0 would ask for places above the newest record, so it is refused instead of answered
    // with an empty list.
    if (page < 1)
        throw Refusal("Pages start at 1");
    // The range stays zero here because it depends on the record count, which needs the account
    // first.
    Page result { require_account(tx, token, now), page, 0, 0, 0 };
    result.records = tx.integer(count_sql, result.account).value_or(0);
    // With 23 records page 1 covers places 23 to 14. Page 3 gets newest 3 and oldest -7, which
    // leaves places 3 to 1, and page 4 starts at -7 and is empty. The widening to 64 bits keeps a
    // very large page number from overflowing.
    result.newest = result.records - std::int64_t { page - 1 } * page_size;
    result.oldest = result.newest - page_size;
    return result;
}

Json pagination(int page, std::int64_t records)
{
    // Rounds up, so 23 records make (23 + 9) / 10 = 3 pages. An empty list still counts as one
    // page.
    const std::int64_t pages = std::max<std::int64_t>(1, (records + page_size - 1) / page_size);
    return Json { { "current_page", page }, { "total_pages", pages }, { "total_records", records } };
}

// Both page queries must return amount, method or type, state, time, tax and paid amount in this
// order, since the columns are read by position. The flag says how to read column 1: a number for
// withdrawals, text for deposits.
Json request_history(Context& context, const Form& form, const char* count_sql, const char* page_sql, bool withdrawals)
{
    return context.database.read([&](Transaction& tx) {
        const Page page = read_page(tx, form, context.now(), count_sql);
        Json rows = Json::array();
        auto statement = tx.query(page_sql, page.account, page.newest, page.oldest);
        while (statement.step()) {
            Json row;
            // This is a constant for each row; the state of the request itself goes out as
            // "passyafall".
            row["status"] = 1;
            row["Amount"] = rupees(statement.integer(0));
            row["Type"] = withdrawals ? (statement.integer(1) == 1 ? "UPI" : "Bank") : statement.text(1);
            row["passyafall"] = statement.integer(2);
            row["Time"] = moment_text(statement.integer(3));
            row["tax"] = rupees(statement.integer(4));
            row["paidamount"] = rupees(statement.integer(5));
            row["message"] = "";
            rows.push_back(std::move(row));
        }
        return Json { { "Depositehistory", std::move(rows) }, { "pagination", pagination(page.number, page.records) } };
    });
}

} // namespace

Json depostiehis(Context& context, const Form& form)
{
    // Deposits have no tax, so a constant 0 fills that column. The paid amount is the full amount
    // in state 1 and 0 in any other state.
    return request_history(context, form, "SELECT deposit_count FROM accounts WHERE id = ?",
        R"(SELECT amount_paise, method, state, created_at, 0,
                               CASE WHEN state = 1 THEN amount_paise ELSE 0 END
                               FROM deposits WHERE account_id = ?1 AND place <= ?2 AND place > ?3 ORDER BY place DESC)",
        false);
}

Json withdrawlhis(Context& context, const Form& form)
{
    // Tax and paid amount are stored with the withdrawal, so they are read as they are and not
    // worked out from the state.
    return request_history(context, form, "SELECT withdrawal_count FROM accounts WHERE id = ?",
        R"(SELECT amount_paise, type, state, created_at, tax_paise, paid_paise
                               FROM withdrawals WHERE account_id = ?1 AND place <= ?2 AND place > ?3 ORDER BY place DESC)",
        true);
}

Json mybirds(Context& context, const Form& form)
{
    return context.database.read([&](Transaction& tx) {
        const Page page = read_page(tx, form, context.now(), "SELECT bet_count FROM accounts WHERE id = ?");
        Json rows = Json::array();
        auto statement = tx.query(R"(SELECT m.name, b.points, b.panna, b.number, b.draw, b.created_at, b.win_paise
            FROM bets b JOIN markets m ON m.id = b.market_id
            WHERE b.account_id = ?1 AND b.place <= ?2 AND b.place > ?3 ORDER BY b.place DESC)",
            page.account, page.newest, page.oldest);
        while (statement.step()) {
            const int panna = static_cast<int>(statement.integer(2));
            Json row;
            row["status"] = 1;
            row["marketname"] = statement.text(0);
            // Stakes are kept in points and sent unchanged, while the winnings below are kept in
            // paise and converted.
            row["amount"] = statement.integer(1);
            row["panna"] = panna;
            row["number"] = statement.integer(3);
            // The client gets the bare number and its written form side by side: jodi 7 is 7 in
            // the field above and "07" here.
            row["numberstring"] = rules::number_text(panna, statement.integer(3));
            row["opneclose"] = statement.integer(4);
            row["time"] = moment_text(statement.integer(5));
            row["winning"] = rupees(statement.integer(6));
            rows.push_back(std::move(row));
        }
        return Json { { "MarketdataHistroy", std::move(rows) },
            { "pagination", pagination(page.number, page.records) } };
    });
}

Json UnclearHistroy(Context& context, const Form& form)
{
    const std::string token = form.text("verToken", 128);
    const std::int64_t market = form.integer("market");
    return context.database.read([&](Transaction& tx) {
        const std::int64_t account = require_account(tx, token, context.now());
        Json rows = Json::array();
        // Entries have no pages here, so the id gives the order, highest first. The account
        // condition keeps other players' entries in the same market out.
        auto statement = tx.query(R"(SELECT m.name, u.amount_paise, u.panna, u.number, u.draw, u.created_at
            FROM unclear_entries u JOIN markets m ON m.id = u.market_id
            WHERE u.account_id = ? AND u.market_id = ? ORDER BY u.id DESC)",
            account, market);
        while (statement.step()) {
            Json row;
            row["status"] = 1;
            row["message"] = "";
            row["marketname"] = statement.text(0);
            row["amount"] = rupees(statement.integer(1));
            row["panna"] = statement.integer(2);
            row["number"] = statement.integer(3);
            row["numberstring"] = std::to_string(statement.integer(3));
            row["opneclose"] = statement.integer(4);
            row["time"] = moment_text(statement.integer(5));
            row["winning"] = 0;
            rows.push_back(std::move(row));
        }
        // An empty result is a refusal here, while the paged histories answer with an empty list.
        // On success the rows are returned as a bare array without pagination.
        if (rows.empty())
            throw Refusal("No unclear entries for this market");
        return rows;
    });
}

} // namespace refservice
