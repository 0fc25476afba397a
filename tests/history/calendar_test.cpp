// The result chart: the period and day-cell texts, the title, the request without a status test, the rows, the
// notice, and the control on a chart row that opens it.
#include "history/Calendar.h"
#include "markets/MarketGet.h"
#include "tests/history/HistoryFixture.h"

namespace {

using test_support::ok;

// The text is cut at its dashes, and a result of exactly six pieces is shown as three, the word
// "to", and three, with the dashes put back inside each half. With any other number of pieces the
// text comes back unchanged, so a range written with slashes, which has one piece, passes through
// as it is.
TEST(FormatDateRange, TwoDatesOfThreePartsGoOnThreeLines)
{
    struct Case {
        const char* time;
        const char* shown;
    };
    // "-----" has five dashes and so six empty pieces: each half is three empties joined by two
    // dashes, which gives "--" above and below. In "a-b-c-d-e-" the sixth piece is the empty one
    // after the last dash, so the second half ends in a dash.
    const Case cases[] = {
        { "01-01-2024-07-01-2024", "01-01-2024\nto\n07-01-2024" },
        { "30-12-2024-05-01-2025", "30-12-2024\nto\n05-01-2025" },
        { "01-01-2024-07-01", "01-01-2024-07-01" },               // five pieces
        { "01-01-2024-07-01-2024-x", "01-01-2024-07-01-2024-x" }, // seven pieces
        { "-----", "--\nto\n--" },                                // empty pieces count
        { "a-b-c-d-e-", "a-b-c\nto\nd-e-" },
        { "", "" },
        { "2024/01/01 to 2024/01/07", "2024/01/01 to 2024/01/07" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Calendar::FormatDateRange(c.time), c.shown) << c.time;
}

// From eight characters on, counting from 0, the top line is characters 0 and 7, the middle line
// is 2, then 3 and 4 in bold, then 5, and the bottom line is 1 and 6. "12367890" thus gives 1 and
// 0, then 3, 67 and 8, then 2 and 9. Shorter text is returned unchanged, which lets a partial
// result such as "123-6" through.
TEST(FormatDayData, OpenAndClosePanaRunDownTheSidesOfTheJodi)
{
    struct Case {
        const char* day;
        const char* shown;
    };
    // The seven Devanagari digits take 21 bytes, so a length test on bytes would wrongly lay them
    // out. The row that mixes one-byte and three-byte characters catches code that steps by a
    // fixed width.
    const Case cases[] = {
        { "12367890", "1       0\n3 <b><size=22px>67</size></b> 8\n2       9" },
        { "123678901", "1       0\n3 <b><size=22px>67</size></b> 8\n2       9" }, // the ninth character is ignored
        { "1236789", "1236789" },                                                 // seven characters
        { "123-6", "123-6" },
        { "", "" },
        { "{1}{0}xyz", "{       y\n} <b><size=22px>{0</size></b> }\n1       x" }, // braces are shown, never replaced
        // Characters, not bytes: each Devanagari digit is three bytes.
        { "१२३६७८९०", "१       ०\n३ <b><size=22px>६७</size></b> ८\n२       ९" },
        { "१२३६७८९", "१२३६७८९" }, // seven characters
        { "1२3६7८9०x", "1       ०\n3 <b><size=22px>६7</size></b> ८\n२       9" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Calendar::FormatDayData(c.day), c.shown) << c.day;
}

// Drives the chart on the fixture's small screen. A test calls load() first, since the controller
// and the list are looked up in the loaded layout, and sets MarketGet::MarketsData itself when it
// checks the title.
class Chart : public history_test::Histories {
protected:
    // Looked up at each call, so after another load() it gives the controller of the layout now on
    // screen. The result of find is dereferenced unchecked.
    Calendar& calendar() { return *client.app.screen().find<Calendar>(); }
    std::vector<std::vector<std::string>> rows() { return rows_of("ChartPanel", "CalendarContainer"); }
    // The reply is queued before the request goes out, so that the request finds it. The two
    // frames then let it arrive before the caller looks at the rows.
    void open(int market, platform::net::HttpOutcome outcome)
    {
        client.http.queue("calendar.php", std::move(outcome));
        calendar().getCalendarId(market);
        client.frames(2);
    }
    // The first row leaves out day2 to day5 and the second has no days at all, so the missing
    // cells are covered along with the filled ones.
    static std::string two_rows()
    {
        return R"({"data": [{"time": "01-01-2024-07-01-2024", "day0": "12367890", "day1": "123-6", "day6": "55500000"},
                            {"time": "08-01-2024-14-01-2024"}]})";
    }
};

const std::string three_markets
    = R"([{"id": 1, "marketname": "Sunrise"}, {"id": 2, "marketname": "Milan"}, {"id": 3, "marketname": "Night Star"}])";

TEST_F(Chart, ChartRowOpensThePanelWithTheRowsOfItsMarket)
{
    // MarketsData belongs to the class and not to an object, so a value set here outlives the
    // test. Tests that depend on the title set their own.
    MarketGet::MarketsData = three_markets;
    load();
    platform::Node& row = client.app.screen().add_row(client.node("Rows"), client.node("Row"));
    // The RowChart control holds no id itself: its op names the RowId label, and the text of that
    // label becomes the market id.
    row.find("RowId")->set_text("3");
    client.http.queue("calendar.php", ok(two_rows()));
    client.tap(*row.find("RowChart"));
    EXPECT_TRUE(client.node("ChartPanel").active()) << "the panel opens before the reply";
    EXPECT_EQ(client.node("MarketNameShow").text(), "Night Star - Chart");
    EXPECT_EQ(calendar().marketCalendar, 3);
    client.frames(2);

    const auto& sent = client.http.requests_to("calendar.php");
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].field_names(), (std::vector<std::string> { "verToken", "calendar" }));
    EXPECT_EQ(sent[0].field("verToken"), "tok-1");
    EXPECT_EQ(sent[0].field("calendar"), "3");
    const std::string cell = "1       0\n3 <b><size=22px>67</size></b> 8\n2       9";
    // From "55500000": 5 and 0 on top, 5, 00 and 0 in the middle, 5 and 0 below.
    const std::string triple = "5       0\n5 <b><size=22px>00</size></b> 0\n5       0";
    EXPECT_EQ(rows(),
        (std::vector<std::vector<std::string>> {
            { "01-01-2024\nto\n07-01-2024", cell, "123-6", "", "", "", "", triple },
            { "08-01-2024\nto\n14-01-2024", "", "", "", "", "", "", "" },
        }));
    EXPECT_TRUE(client.logged("MarketShow called with 2 entries."));
    EXPECT_FALSE(client.node("ShowErrorImage").active());
}

TEST_F(Chart, RepliesAndWhatTheyLeave)
{
    struct Case {
        const char* name;
        platform::net::HttpOutcome outcome;
        std::size_t rows;
        bool notice;
    };
    // The case starts with one row on screen, so the count tells what the reply did: 1 means the
    // old row was left alone, 0 that the list was cleared. A failed request or a body that is not
    // a JSON object leaves the rows, while an object without a data array clears them and raises
    // the notice.
    const Case cases[] = {
        { "status 201 with rows", test_support::status(201, two_rows()), 2, false },
        { "status 204 with rows", test_support::status(204, two_rows()), 2, false },
        { "empty data", ok(R"({"data": []})"), 0, false },
        { "no data", ok(R"({"status": 0, "message": "Unknown market"})"), 0, true },
        { "data not an array", ok(R"({"data": "none"})"), 0, true },
        { "no connection", test_support::no_connection(), 1, false },
        { "server error", test_support::status(500, two_rows()), 1, false },
        { "not JSON", ok("<html>"), 1, false },
        { "an array", ok("[]"), 1, false },
    };
    MarketGet::MarketsData = three_markets;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh layout for each case, because a notice raised by one case would still be up in
        // the next.
        load();
        open(1, ok(R"({"data": [{"time": "x"}]})"));
        ASSERT_EQ(rows().size(), 1U);
        open(2, c.outcome);
        EXPECT_EQ(client.node("MarketNameShow").text(), "Milan - Chart")
            << "the title is the new market's whatever the reply";
        EXPECT_EQ(rows().size(), c.rows);
        EXPECT_EQ(client.node("ShowErrorImage").active(), c.notice);
        if (c.notice) {
            EXPECT_EQ(client.node("ShowError").text(), "Data not Found");
        }
        EXPECT_TRUE(client.http.all_released());
    }
}

// Two charts opened in quick succession: only the reply to the chart the panel shows now fills it, whichever
// order the replies come in.
TEST_F(Chart, AReplyForAChartNoLongerShownIsDropped)
{
    struct Case {
        const char* order;
        int first_reply_frames; // the first chart's reply, against the second's after 2 frames
    };
    const Case cases[] = { { "the first reply comes last", 4 }, { "the first reply comes first", 1 } };
    MarketGet::MarketsData = three_markets;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        load();
        // Replies for one endpoint are handed out in the order queued, so the first call below
        // gets the Sunrise rows and the second the Milan rows.
        client.http.queue("calendar.php", ok(R"({"data": [{"time": "Sunrise rows"}]})"),
            test_support::after_frames(c.first_reply_frames));
        client.http.queue("calendar.php", ok(R"({"data": [{"time": "Milan rows"}]})"), test_support::after_frames(2));
        calendar().getCalendarId(1);
        calendar().getCalendarId(2);
        // Five frames outlast the slowest reply, which takes four. Looking after each frame also
        // catches Sunrise rows that appear at frame 1 and are replaced at frame 2, which the final
        // state would hide.
        for (int frame = 0; frame < 5; ++frame) {
            client.frames(1);
            EXPECT_TRUE(rows().empty() || rows()[0][0] != "Sunrise rows") << "frame " << frame;
        }
        EXPECT_EQ(client.node("MarketNameShow").text(), "Milan - Chart");
        EXPECT_EQ(rows(), (std::vector<std::vector<std::string>> { { "Milan rows", "", "", "", "", "", "", "" } }));
        EXPECT_TRUE(client.http.all_released());
    }
}

// A good reply fills the rows but does not lower the notice.
TEST_F(Chart, TheNoticeStaysUpOnceShown)
{
    MarketGet::MarketsData = three_markets;
    load();
    open(1, ok("{}"));
    ASSERT_TRUE(client.node("ShowErrorImage").active());
    open(1, ok(two_rows()));
    EXPECT_EQ(rows().size(), 2U);
    EXPECT_TRUE(client.node("ShowErrorImage").active());
}

// An empty array counts as a valid answer with no entries, unlike a missing one. The reply body is
// logged word for word.
TEST_F(Chart, EmptyDataLogsACountOfZero)
{
    load();
    open(1, ok(R"({"data": []})"));
    EXPECT_TRUE(client.logged("MarketShow called with 0 entries."));
    EXPECT_TRUE(client.logged(R"(Raw Response: {"data": []})"));
}

// The market is matched by its id and not by its place: in the list with ids 5 and 2, asking for 1
// finds nothing, although a first entry exists. An unknown id or an unreadable list empties the
// title and logs a line, yet the panel still opens, the id is sent as given and the rows are
// filled.
TEST_F(Chart, TheTitleNamesTheMarketWithThatId)
{
    struct Case {
        const char* markets;
        int id;
        const char* title; // "" when no market has that id
    };
    const Case cases[] = {
        { R"([{"id": 5, "marketname": "Sunrise"}, {"id": 2, "marketname": "Milan"}])", 2, "Milan - Chart" },
        { R"([{"id": 5, "marketname": "Sunrise"}, {"id": 2, "marketname": "Milan"}])", 1, "" },
        { "[]", 1, "" },
        { R"([{"id": 1, "marketname": "Sunrise"}])", 2, "" },
        { R"([{"id": 1, "marketname": "Sunrise"}])", 0, "" },
        { R"([{"id": 1, "marketname": "Sunrise"}])", -1, "" },
        { "", 1, "" },
        { "<html>", 1, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.markets) + " " + std::to_string(c.id));
        MarketGet::MarketsData = c.markets;
        load();
        // The client is shared by the cases and several use id 1, so a line logged by an earlier
        // case would otherwise answer for a later one.
        client.log.lines.clear();
        // With an old title in place, an empty label afterwards proves that it was cleared and not
        // merely left unset.
        client.node("MarketNameShow").set_text("Old - Chart");
        open(c.id, ok(two_rows()));
        EXPECT_EQ(client.node("MarketNameShow").text(), c.title);
        EXPECT_EQ(client.logged("No market with id " + std::to_string(c.id) + " in the market list"),
            std::string(c.title).empty());
        EXPECT_TRUE(client.node("ChartPanel").active());
        // Requests pile up over the cases, so the last one is this case's.
        EXPECT_EQ(client.http.requests_to("calendar.php").back().field("calendar"), std::to_string(c.id));
        EXPECT_EQ(rows().size(), 2U);
    }
}

// On the lobby's own chart panel: a chart whose reply had no rows leaves its notice up, so closing the panel (by
// its close control or by the back key) takes the notice down with it, and the next chart opened from the chart
// list shows its rows uncovered.
TEST(LobbyChart, ClosingThePanelTakesItsNoticeDown)
{
    struct Case {
        const char* name;
        bool back_key; // otherwise the panel's close control
    };
    const Case cases[] = { { "close control", false }, { "back key", true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new client for each way of closing, so neither case inherits the other's panels or
        // notice.
        test_support::TestApp client;
        client.store->set_string("Token", "tok-1");
        // Endpoints without a reply of their own answer with an empty array; the two set below are
        // the wallet and the market list, whose two markets become the two chart rows.
        client.http.set_default_for_all(ok("[]"));
        client.http.set_default(
            "livewalletdata.php", ok(R"([{"status":1,"wallet":0,"WinAmount":0,"UnclearWallet":0}])"));
        client.http.set_default(
            "market.php", ok(R"([{"id": 1, "marketname": "Sunrise", "result": "", "opentime": "10:00 AM",
            "closetime": "11:00 AM"}, {"id": 2, "marketname": "Milan", "result": "", "opentime": "10:00 AM", "closetime": "11:00 AM"}])"));
        client.load("Lobby");
        client.advance(1.1);
        platform::Node& charts = client.node("ChartContainer");
        ASSERT_EQ(charts.children().size(), 2U);
        client.tap("SideCharts");
        client.advance(1.0);
        // The row is the place in the chart list, from 0: row 0 is Sunrise and row 1 is Milan. The
        // chart list must already be open.
        auto open_chart = [&](std::size_t row, platform::net::HttpOutcome reply) {
            client.http.queue("calendar.php", std::move(reply));
            client.tap(*charts.children()[row]->find("ChartOpen"));
            client.frames(2);
        };

        open_chart(0, ok(R"({"status": 0, "message": "Session expired. Please sign in again."})"));
        ASSERT_TRUE(client.node("ShowErrorImage").active());
        EXPECT_EQ(client.node("ShowError").text(), "Data not Found");
        if (c.back_key)
            client.app.screen().press_back();
        else
            client.tap("ChartClose");
        client.frames(1);
        EXPECT_FALSE(client.node("ChartPanel").active());
        EXPECT_TRUE(client.node("ChartListPanel").active()) << "the chart list stays open under the chart";

        // Opened straight from the chart list, with no second tap on SideCharts, since the list is
        // still showing.
        open_chart(1, ok(R"({"data": [{"time": "01-01-2024-07-01-2024", "day0": "12367890"}]})"));
        EXPECT_EQ(client.node("MarketNameShow").text(), "Milan - Chart");
        EXPECT_EQ(client.node("CalendarContainer").children().size(), 1U);
        // Rows arriving do not lower a notice, so this holds because closing the panel did.
        EXPECT_FALSE(client.node("ShowErrorImage").active());
    }
}

}
