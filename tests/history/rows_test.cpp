// What the rows of the deposit, withdrawal and bet histories show: every state text with its colour, the result
// of a bet, the draw, and both game-type name lists.
#include "history/DepositeHistory.h"
#include "history/MyBirdsHistory.h"
#include "history/RowTexts.h"
#include "tests/history/HistoryFixture.h"

namespace {

using test_support::ok;

const platform::Color yellow { 1, 1, 0, 1 };
const platform::Color green { 0, 1, 0, 1 };
const platform::Color red { 1, 0, 0, 1 };
// Divided as floats, because 128 / 255 in integers is 0. The colours are compared for equality, so
// the expression has to give exactly the value the rows use.
const platform::Color grey { 128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1 };

class Rows : public history_test::Histories { };

// One reply serves both lists, because deposits and withdrawals read the same record key and
// fields; they differ in which labels they fill.
TEST_F(Rows, DepositAndWithdrawalRowsShowTheStateOfEachRequest)
{
    struct Case {
        int passyafall;
        const char* text;
        platform::Color color;
    };
    // The known states are 0, 1 and 3. The gap at 2 and values outside the range all fall to the
    // grey "Unknown".
    const Case cases[] = {
        { 0, "Pending", yellow },
        { 1, "Success", green },
        { 2, "Unknown", grey },
        { 3, "Reject", red },
        { -1, "Unknown", grey },
        { 7, "Unknown", grey },
    };
    std::string records;
    for (const Case& c : cases) {
        records += std::string(records.empty() ? "" : ",")
            + R"({"status": 1, "Amount": 99.5, "Type": "UPI", "passyafall": )" + std::to_string(c.passyafall)
            + R"(, "Time": "22-12-2026 10:00 AM", "tax": 2.5, "paidamount": 97, "message": "m"})";
    }
    const std::string reply = R"({"Depositehistory": [)" + records + R"(], "pagination": {"total_pages": 1}})";
    // The withdrawals take this reply during set-up. The deposits load only when opened, so theirs
    // is queued separately.
    load(reply);
    client.http.queue("depostiehis.php", ok(reply));
    client.app.screen().find<DepositeHistory>()->GetMarketId();
    client.frames(2);

    const auto deposits = rows_of("Deposits", "DespositeConatiner");
    const auto withdrawals = rows_of("Withdrawals", "WithdrawlsConatiner");
    // The sizes are asserted before the loop because it indexes both lists by case number.
    ASSERT_EQ(deposits.size(), std::size(cases));
    ASSERT_EQ(withdrawals.size(), std::size(cases));
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].passyafall);
        EXPECT_EQ(deposits[k], (std::vector<std::string> { "UPI", "99.5", cases[k].text, "22-12-2026 10:00 AM" }));
        // A withdrawal row has the tax and the paid amount between amount and state, which moves
        // the coloured label from 2 to 4. Fractions are kept as sent, and whole numbers show no
        // decimals.
        EXPECT_EQ(withdrawals[k],
            (std::vector<std::string> { "UPI", "99.5", "2.5", "97", cases[k].text, "22-12-2026 10:00 AM" }));
        EXPECT_EQ(in("Deposits", "DespositeConatiner").children()[k]->text_labels()[2]->color, cases[k].color);
        EXPECT_EQ(in("Withdrawals", "WithdrawlsConatiner").children()[k]->text_labels()[4]->color, cases[k].color);
    }
}

// The second record has status 0 and still gets a row, since the check looks at the first record
// alone. Its missing passyafall reads as 0, which is the "Pending" state.
TEST_F(Rows, OnlyTheFirstRecordsStatusDecidesAndMissingKeysShowZero)
{
    load(
        R"({"Depositehistory": [{"status": 1, "Amount": 500, "passyafall": 1}, {"status": 0}], "pagination": {"total_pages": 1}})");
    EXPECT_EQ(rows_of("Withdrawals", "WithdrawlsConatiner"),
        (std::vector<std::vector<std::string>> {
            { "", "500", "0", "0", "Success", "" }, { "", "0", "0", "0", "Pending", "" } }));
}

TEST_F(Rows, BetRowsShowTheNumberMarketDrawTimeGameAndResult)
{
    struct Case {
        const char* record;
        std::vector<std::string> labels;
        platform::Color result_color;
    };
    // A winning above 0 is shown with a plus in green; otherwise the stake is shown with a minus
    // in red, also when winning is absent. For opneclose, 1 is the open draw, and both 2 and 0
    // read as close. Game numbers 1 to 18 have names, while 0 and 19 are shown as plain numbers.
    const Case cases[] = {
        { R"("numberstring": "5", "marketname": "Alpha", "opneclose": 1, "time": "t1", "panna": 1, "amount": 20, "winning": 0)",
            { "5", "Alpha  (Open)", "t1", "Single Ank", "-20" }, red },
        { R"("numberstring": "68", "marketname": "Alpha", "opneclose": 2, "time": "t2", "panna": 2, "amount": 20, "winning": 180)",
            { "68", "Alpha  (Close)", "t2", "Jodi", "+180" }, green },
        { R"("numberstring": "123456", "marketname": "B", "opneclose": 0, "time": "", "panna": 18, "amount": 12.5, "winning": 0)",
            { "123456", "B  (Close)", "", "Full Sangam", "-12.5" }, red },
        { R"("numberstring": "29", "marketname": "B", "opneclose": 1, "panna": 9, "amount": 10, "winning": 1500.5)",
            { "29", "B  (Open)", "", "Two Digit Pana", "+1500.5" }, green },
        { R"("numberstring": "7", "marketname": "B", "opneclose": 1, "panna": 0, "amount": 10)",
            { "7", "B  (Open)", "", "0", "-10" }, red },
        { R"("numberstring": "7", "marketname": "B", "opneclose": 1, "panna": 19, "amount": 10)",
            { "7", "B  (Open)", "", "19", "-10" }, red },
    };
    std::string records;
    // The cases leave out the status, which is added here, because without a 1 in the first record
    // the list would be emptied.
    for (const Case& c : cases)
        records += std::string(records.empty() ? "" : ",") + R"({"status": 1, )" + c.record + "}";
    load();
    client.http.queue(
        "mybirds.php", ok(R"({"MarketdataHistroy": [)" + records + R"(], "pagination": {"total_pages": 1}})"));
    client.app.screen().find<MyBirdsHistory>()->GetMarketId();
    client.frames(2);

    auto& rows = in("Bets", "MyBirdConatiner").children();
    // Guards the indexing below and also shows that the records with unnamed games are not
    // dropped.
    ASSERT_EQ(rows.size(), std::size(cases));
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(labels_of(*rows[k]), cases[k].labels);
        EXPECT_EQ(rows[k]->text_labels()[4]->color, cases[k].result_color);
    }
}

TEST_F(Rows, BetHistoryNamesEveryGameTypeInOrder)
{
    // The position decides the name: game number n is entry n - 1, so 1 is "Single Ank", 9 is "Two
    // Digit Pana" and 18 is "Full Sangam". Inserting or reordering an entry would rename the bets
    // of every game after it.
    const std::vector<std::string> names = { "Single Ank", "Jodi", "Single Pana", "Double Pana", "Triple Pana",
        "Pana Family", "SP", "DP", "Two Digit Pana", "SP MOTOR", "DP MOTOR", "Jodi Family", "Red Jodi",
        "Digit Base Jodi", "Odd Even", "Half Sangam (A)", "Half Sangam (B)", "Full Sangam" };
    load();
    EXPECT_EQ(client.app.screen().find<MyBirdsHistory>()->PannaName, names);
}

// A page past the bound builds the first rows up to it and says in the log how many the reply held.
TEST_F(Rows, APageShowsAtMostItsBoundOfRowsAndLogsWhatItLeftOut)
{
    const std::size_t bound = history::max_page_rows;
    struct Case {
        std::size_t records;
        bool left_out;
    };
    for (const Case& c : { Case { bound, false }, Case { bound + 1, true }, Case { bound * 3, true } }) {
        SCOPED_TRACE(c.records);
        std::string deposits, bets;
        for (std::size_t k = 0; k < c.records; ++k) {
            const std::string n = std::to_string(k);
            deposits += std::string(k ? "," : "") + R"({"status": 1, "Type": ")" + n + R"("})";
            bets += std::string(k ? "," : "") + R"({"status": 1, "numberstring": ")" + n + R"("})";
        }
        const std::string deposit_reply
            = R"({"Depositehistory": [)" + deposits + R"(], "pagination": {"total_pages": 1}})";
        client.log.clear();
        load(deposit_reply);
        client.http.queue("depostiehis.php", ok(deposit_reply));
        client.http.queue(
            "mybirds.php", ok(R"({"MarketdataHistroy": [)" + bets + R"(], "pagination": {"total_pages": 1}})"));
        client.app.screen().find<DepositeHistory>()->GetMarketId();
        client.app.screen().find<MyBirdsHistory>()->GetMarketId();
        client.frames(2);

        struct List {
            const char* part;
            const char* container;
            const char* name;
        };
        for (const List& list : { List { "Deposits", "DespositeConatiner", "Deposit history" },
                 List { "Withdrawals", "WithdrawlsConatiner", "Withdrawal history" },
                 List { "Bets", "MyBirdConatiner", "Bet history" } }) {
            SCOPED_TRACE(list.name);
            const auto& rows = in(list.part, list.container).children();
            ASSERT_EQ(rows.size(), bound);
            EXPECT_EQ(labels_of(*rows.back())[0], std::to_string(bound - 1));
            const std::string warning = std::string(list.name) + ": the page holds " + std::to_string(c.records)
                + " rows; only the first " + std::to_string(bound) + " are shown";
            EXPECT_EQ(client.log.has(warning), c.left_out);
        }
    }
}

}
