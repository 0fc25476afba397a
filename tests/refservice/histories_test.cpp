// Paging of the histories and the weekly rows of the chart.
#include "tests/refservice/ServiceFixture.h"

namespace refservice_test {
namespace {

using Histories = OnBothStores;
INSTANTIATE_TEST_SUITE_P(BothStores, Histories, both_stores, store_name);

// Amounts run from 100 to 122 in the order sent, so the first amount on a page tells which record
// heads it. Page 1 holds 122 down to 113, page 2 holds 112 to 103, page 3 holds 102 to 100, and
// page 4 lies past the end.
TEST_P(Histories, TenRecordsAPageNewestFirst)
{
    Service service;
    const std::string token = service.player("9000000301");
    for (int i = 0; i < 23; ++i)
        service.first("depostierequest.php",
            { { "verToken", token }, { "amount", std::to_string(100 + i) },
                { "Trastiposn", "UTR" + std::to_string(500000000 + i) } });
    const struct {
        int page;
        std::size_t rows;
        double first_amount;
    } cases[] = { { 1, 10, 122 }, { 2, 10, 112 }, { 3, 3, 102 }, { 4, 0, 0 } };
    for (const auto& c : cases) {
        const Json reply
            = service.post("depostiehis.php", { { "verToken", token }, { "page", std::to_string(c.page) } }).json;
        // The size is asserted, not just expected, because the check below indexes row 0. The
        // totals must stay 3 and 23 even on page 4, which has no rows.
        ASSERT_EQ(reply["Depositehistory"].size(), c.rows) << c.page;
        EXPECT_EQ(reply["pagination"]["total_pages"], 3);
        EXPECT_EQ(reply["pagination"]["total_records"], 23);
        EXPECT_EQ(reply["pagination"]["current_page"], c.page);
        if (c.rows > 0) {
            EXPECT_EQ(reply["Depositehistory"][0]["Amount"], c.first_amount);
        }
    }
    // The refusal arrives inside the history list, as its first row's message.
    EXPECT_EQ(service.post("depostiehis.php", { { "verToken", token }, { "page", "0" } })
                  .json["Depositehistory"][0]["message"],
        "Pages start at 1");
    // A player with nothing yet sees one empty page.
    const std::string other = service.player("9000000302");
    const Json empty = service.post("mybirds.php", { { "verToken", other }, { "page", "1" } }).json;
    EXPECT_TRUE(empty["MarketdataHistroy"].empty());
    // Zero records still count as one page, not none.
    EXPECT_EQ(empty["pagination"]["total_pages"], 1);
}

// Pages are found by each row's place in its player's list; a store made before places existed has them
// numbered when the service starts on it.
TEST(HistoriesOnSqlite, BetPagesFollowEachPlayersOwnOrderAlsoInAnOlderStore)
{
    Service service;
    service.add_market("Kalyan", "15:00", "17:00");
    const std::string token = service.player("9000000321");
    const std::string other = service.player("9000000322");
    service.fund(token, 1000);
    service.fund(other, 1000);
    // 14:00 is before the market's 15:00 opening, so bets on it are still taken.
    service.set_time(at(14));
    // Lists of 4, 7 and 12 bets whose points count 1, 2, 3 ... in the order placed, with the other player's bets
    // in between.
    int points = 0;
    // The 23 points are spread over lists that do not match the pages: the lists hold 1-4, 5-11
    // and 12-23, while the pages hold 23-14, 13-4 and 3-1. Page 2 therefore takes rows from all
    // three lists, and the order inside one list matters as much as the order between lists.
    for (int size : { 4, 7, 12 }) {
        std::vector<std::pair<long long, long long>> bets;
        int total = 0;
        for (int i = 0; i < size; ++i) {
            // The points go on rising across lists, but the number bet on restarts at 0 with each
            // list and wraps after 9. The totals sent are 10, 56 and 210, which the 1000 funded
            // covers.
            bets.push_back({ ++points, i % 10 });
            total += points;
        }
        ASSERT_EQ(service.first("betplace.php",
                      { { "verToken", token }, { "SelectBtn", bets_json(bets) }, { "market", "1" },
                          { "amount", std::to_string(total) }, { "panna", "1" }, { "opneclose", "1" } })["status"],
            1);
        // One bet of the other player follows each list, so the first player's rows are not
        // consecutive in the table, and the other player must end with 3 records of their own.
        ASSERT_EQ(service.first("betplace.php",
                      { { "verToken", other }, { "SelectBtn", bets_json({ { 5, 1 } }) }, { "market", "1" },
                          { "amount", "5" }, { "panna", "1" }, { "opneclose", "1" } })["status"],
            1);
    }
    // Counts down from 23 across the pages, one step a row. A row missing, repeated or out of
    // place upsets the amounts that follow or the final zero.
    auto expect_newest_first = [&](const std::string& when) {
        int expected = points;
        for (int page = 1; page <= 4; ++page) {
            const Json reply
                = service.post("mybirds.php", { { "verToken", token }, { "page", std::to_string(page) } }).json;
            EXPECT_EQ(reply["pagination"]["total_records"], 23) << when;
            EXPECT_EQ(reply["pagination"]["total_pages"], 3) << when;
            EXPECT_EQ(reply["MarketdataHistroy"].size(),
                page < 3        ? 10u
                    : page == 3 ? 3u
                                : 0u)
                << when << " page " << page;
            for (const Json& row : reply["MarketdataHistroy"])
                EXPECT_EQ(row["amount"], expected--) << when << " page " << page;
        }
        EXPECT_EQ(expected, 0) << when;
        EXPECT_EQ(
            service.post("mybirds.php", { { "verToken", other }, { "page", "1" } }).json["pagination"]["total_records"],
            3)
            << when;
    };
    expect_newest_first("as placed");

    // Takes the store back to its form without places. The trigger and the index go first, since
    // SQLite refuses to drop a column that one of them still uses.
    service.context().database.write([](refservice::Transaction& tx) {
        tx.exec("DROP TRIGGER bets_place");
        tx.exec("DROP INDEX bets_place");
        tx.exec("ALTER TABLE bets DROP COLUMN place");
        tx.exec("ALTER TABLE accounts DROP COLUMN bet_count");
    });
    // Runs on a store that already holds all 26 bets, so the places must be worked out from the
    // existing rows. The same check as before then has to pass unchanged.
    refservice::create_schema(service.context().database);
    expect_newest_first("after numbering an older store");
}

TEST_P(Histories, ChartRowsAreWeeksWithEachDaysResult)
{
    Service service;
    service.add_market("Kalyan", "15:00", "17:00");
    const std::string token = service.player("9000000311");
    // Tuesday 8 December: a full result; Wednesday 9: open only; today (Tuesday 22): open only.
    refservice::operator_commands::declare_result(service.context(), 1, "open", 123, "2026-12-08");
    refservice::operator_commands::declare_result(service.context(), 1, "close", 459, "2026-12-08");
    refservice::operator_commands::declare_result(service.context(), 1, "open", 370, "2026-12-09");
    service.set_time(at(16));
    refservice::operator_commands::declare_result(service.context(), 1, "open", 100, "");
    const Json rows = service.post("calendar.php", { { "verToken", token }, { "calendar", "1" } }).json["data"];
    // Weeks run from Monday to Sunday. The middle week, 14 to 20 December, has no results but
    // still gets its row, which is why today's week is rows[2].
    ASSERT_EQ(rows.size(), 3u) << rows.dump();
    EXPECT_EQ(rows[0]["time"], "07-12-2026-13-12-2026");
    EXPECT_EQ(rows[0]["day0"], "");
    // The open result, its digit, the close's digit and the close result, run together. A digit is
    // the last one of the sum: 1+2+3 = 6 and 4+5+9 = 18 gives 8, so 123, 6, 8, 459. With the open
    // alone it is 370-0, as 3+7+0 = 10.
    EXPECT_EQ(rows[0]["day1"], "12368459");
    EXPECT_EQ(rows[0]["day2"], "370-0");
    EXPECT_EQ(rows[2]["time"], "21-12-2026-27-12-2026");
    EXPECT_EQ(rows[2]["day1"], "100-1");
    EXPECT_EQ(
        service.post("calendar.php", { { "verToken", token }, { "calendar", "7" } }).json["message"], "Unknown market");
    // The 23rd is the day after the service's today, and a result cannot be declared ahead of its
    // day.
    EXPECT_THROW(refservice::operator_commands::declare_result(service.context(), 1, "open", 123, "2026-12-23"),
        refservice::Refusal);
}

} // namespace
} // namespace refservice_test
