// Digit entry on the real lobby through the headless driver: every digit-entry game type, picked from the game
// menu, yields its bet list, its totals and one row per number; a row's delete control takes its number out.
#include "tests/support/DriverSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Numbers = std::vector<std::string>;

// The service's part: balances, one market whose open draw is still to come at the session's 10:00, and the
// game menu of all 18 game types in catalogue order.
void queue_lobby(test_support::ScriptedTransport& service)
{
    service.queue("livewalletdata.php",
        test_support::ok(R"([{"status":1,"wallet":5000,"WinAmount":0,"UnclearWallet":0,"message":""}])"));
    service.queue("market.php",
        test_support::ok(
            R"([{"id":1,"marketname":"KALYAN","result":"***-**-***","opentime":"15:00","closetime":"17:00"}])"));
    const char* names[] = { "Single Ank", "Jodi", "Single Pana", "Double Pana", "Triple Pana", "Pana Family", "SP",
        "DP", "Two Digit Pana", "SP MOTOR", "DP MOTOR", "Jodi Family", "Red Jodi", "Digit Base Jodi", "Odd Even",
        "Half Sangam (A)", "Half Sangam (B)", "Full Sangam" };
    std::string menu = "[";
    for (int id = 1; id <= 18; ++id)
        menu += (id > 1 ? "," : "") + std::string(R"({"status":1,"id":)") + std::to_string(id) + R"(,"pannaname":")"
            + names[id - 1] + R"(","message":""})";
    service.queue("getpanna.php", test_support::ok(menu + "]"));
}

// Opens the market's open draw and the game type's digit entry, types the entry and generates; the rows are
// added one per frame, so a second is enough for the longest list.
std::string entry_script(int game_type, const std::string& open, const std::string& digits, const std::string& points)
{
    std::string script = "load Lobby\nwait 1\n"
                         "tap-op GetMarketId.OpenMaketOpen in MarketContainer#0\n"
                         "tap-op GetMarketId.PannanIdd in PannaConatiner#"
        + std::to_string(game_type - 1) + "\n";
    if (!open.empty())
        script += "type @GetNumber.StartSamInput " + open + "\n";
    if (!digits.empty())
        script += "type @GetNumber.inputField " + digits + "\n";
    script += "type @GetNumber.inputFieldPoint " + points
        + "\n"
          "tap @GetNumber.myButton\nwait 2.5\n";
    return script;
}

constexpr const char* show_list = "dump @GetNumber.TotalBids\ndump @GetNumber.TotalPoint\n"
                                  "dump @GetNumber.EnterDigitConatiner\nstate\n";

// Label 0 of each row, in row order.
Numbers row_numbers(const test_support::Session& session)
{
    Numbers numbers;
    for (const auto& line : session.lines_of("node")) {
        const std::string path = line["path"];
        if (path.find("/EnterDigitConatiner/#") != std::string::npos && line.value("label", -1) == 0)
            numbers.push_back(line["text"]);
    }
    return numbers;
}

TEST(DigitEntryThroughTheDriver, EveryGameTypeYieldsItsListTotalsAndRows)
{
    struct Case {
        int game_type;
        const char* open;
        const char* digits;
        Numbers FinalBettArray;
        Numbers rows; // label 0 of each row, where it differs from the number
    };
    const Case cases[] = {
        { 6, "", "123", { "123", "128", "137", "178", "236", "268", "367", "678" }, {} },
        { 7, "", "1", { "128", "137", "146", "236", "245", "290", "380", "470", "489", "560", "579", "678" }, {} },
        { 8, "", "4", { "112", "220", "266", "338", "400", "446", "455", "699", "770" }, {} },
        { 9, "", "50", { "150", "250", "350", "450", "500", "550", "560", "570", "580", "590" }, {} },
        { 10, "", "12345", { "123", "124", "125", "134", "135", "145", "234", "235", "245", "345" }, {} },
        { 11, "", "1234", { "112", "113", "114", "122", "133", "144", "223", "224", "233", "244", "334", "344" }, {} },
        { 12, "", "12", { "12", "17", "21", "26", "62", "67", "71", "76" }, {} },
        { 14, "", "", { "1", "2", "3", "4", "5" }, {} },
        { 15, "", "", { "1", "3", "5", "7", "9" }, {} },
        { 16, "123", "4", { "1234" }, { "123-4" } },
        { 17, "4", "123", { "4123" }, { "4-123" } },
        { 18, "123", "456", { "123456" }, { "123-456" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("game type " + std::to_string(c.game_type));
        test_support::Session session;
        queue_lobby(session.service);
        session.run(entry_script(c.game_type, c.open, c.digits, "10") + show_list);

        const auto states = session.lines_of("state");
        ASSERT_EQ(states.size(), 1U);
        EXPECT_EQ(states[0]["ANkNUmber"], c.game_type);
        EXPECT_EQ(states[0]["FinalBettArray"].get<Numbers>(), c.FinalBettArray);
        EXPECT_EQ(states[0]["pointBet"], 10);
        const std::string bids = std::to_string(c.FinalBettArray.size());
        EXPECT_EQ(session.texts_of("/TotalBids"), Numbers { bids });
        EXPECT_EQ(session.texts_of("/TotalPoint"), Numbers { bids + "0" });
        EXPECT_EQ(row_numbers(session), c.rows.empty() ? c.FinalBettArray : c.rows);
        EXPECT_TRUE(session.lines_of("error").empty()) << session.lines_of("error").front().dump();
    }
}

TEST(DigitEntryThroughTheDriver, ARowsDeleteControlTakesItsNumberOut)
{
    test_support::Session session;
    queue_lobby(session.service);
    session.run(entry_script(7, "", "5", "10")
        + "tap-op GetMarketId.FinalBettArray in @GetNumber.EnterDigitConatiner#3\nwait 1\n" + show_list);

    const Numbers left { "140", "159", "168", "249", "258", "267", "348", "357", "456", "690", "780" };
    const auto states = session.lines_of("state");
    ASSERT_EQ(states.size(), 1U);
    EXPECT_EQ(states[0]["FinalBettArray"].get<Numbers>(), left);
    EXPECT_EQ(session.texts_of("/TotalBids"), Numbers { "11" });
    EXPECT_EQ(session.texts_of("/TotalPoint"), Numbers { "110" });
    EXPECT_EQ(row_numbers(session), left);
    EXPECT_TRUE(session.lines_of("error").empty());
}

}
