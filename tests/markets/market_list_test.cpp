// The market list: loading "market.php", the market rows with their state at the local time, the chart rows,
// and what a failed load leaves.
#include "markets/MarketGet.h"
#include "tests/support/LobbyFixture.h"

namespace {

using markets_test::at;

class MarketList : public markets_test::Lobby { };

// Covers times with and without AM/PM, a full, a masked and an empty result, and a close time that
// does not read.
const std::string three_markets = R"([
 {"id": 1, "marketname": "KALYAN", "result": "123-45-690", "opentime": "10:00 AM", "closetime": "11:00 AM"},
 {"id": 2, "marketname": "MILAN DAY", "result": "***-**-***", "opentime": "15:00", "closetime": "22:30"},
 {"id": 3, "marketname": "NIGHT", "result": "", "opentime": "21:00", "closetime": "whenever"}
])";

TEST_F(MarketList, RowsShowEachMarketWithItsStateAtTheLocalTime)
{
    // At 21:00 KALYAN closed ten hours ago, MILAN DAY has 1:30 left, and NIGHT has just reached
    // its open time but has no readable close.
    clock.set_local(at(21, 0));
    load(three_markets);

    const auto& requests = http.to("market.php");
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].url, "https://matka.test/api/market.php");
    EXPECT_TRUE(requests[0].form.empty()); // no token either
    EXPECT_EQ(MarketGet::MarketsData, three_markets);

    struct Row {
        std::vector<std::string> labels;
        platform::Color state_color;
    };
    // The row template's own colour: a row with an invalid close time gets a text for its state
    // but no new colour.
    const platform::Color template_grey { 0.5, 0.5, 0.5, 1 };
    // Label order is name, state, result, times, id. Other tests and the row's tap use the same
    // positions, with the state at index 1 and the id at index 4.
    const Row rows[] = {
        { { "KALYAN", "Market Closed", "123-45-690", "10:00 AM - 11:00 AM", "1" }, { 1, 0, 0, 1 } },
        { { "MILAN DAY", "Market Running", "***-**-***", "15:00 - 22:30", "2" }, { 0, 1, 0, 1 } },
        { { "NIGHT", "Invalid closetime", "", "21:00 - whenever", "3" }, template_grey },
    };
    ASSERT_EQ(node("MarketContainer").children().size(), 3U);
    for (std::size_t k = 0; k < 3; ++k) {
        platform::Node& market = row("MarketContainer", k);
        EXPECT_EQ(labels_of(market), rows[k].labels) << k;
        EXPECT_EQ(market.text_labels()[1]->color, rows[k].state_color) << k;
    }
    EXPECT_TRUE(logged("Invalid date format for closetime: whenever"));

    ASSERT_EQ(node("ChartContainer").children().size(), 3U);
    EXPECT_EQ(labels_of(row("ChartContainer", 1)), (std::vector<std::string> { "MILAN DAY", "2" }));
}

TEST_F(MarketList, StateIsTakenWhenTheRowsAreBuilt)
{
    const std::string one
        = R"([{"id": 1, "marketname": "M", "result": "", "opentime": "21:00", "closetime": "22:30"}])";
    struct Case {
        platform::LocalTime now;
        const char* state;
    };
    // The close time itself counts as closed: 22:29:59 is still running and 22:30:00 is not.
    const Case cases[]
        = { { at(22, 29, 59), "Market Running" }, { at(22, 30), "Market Closed" }, { at(22, 31), "Market Closed" } };
    clock.set_local(at(21, 0));
    load(one);
    for (const Case& c : cases) {
        clock.set_local(c.now);
        // No frame has run since the clock was moved, so the row still shows the state it had at
        // 21:00.
        EXPECT_EQ(row("MarketContainer", 0).text_labels()[1]->text(), "Market Running") << "not updated while shown";
        // The reply is queued before the call that asks for it, and one frame is then enough for
        // the rows to be rebuilt.
        http.queue("market.php", one);
        app.screen().find<MarketGet>()->CallPUI();
        frames(1);
        ASSERT_EQ(node("MarketContainer").children().size(), 1U) << "rows are replaced, never duplicated";
        EXPECT_EQ(row("MarketContainer", 0).text_labels()[1]->text(), c.state);
        // Rebuilds the row at 21:00, so that the next case starts from a running row again.
        clock.set_local(at(21, 0));
        http.queue("market.php", one);
        app.screen().find<MarketGet>()->CallPUI();
        frames(1);
    }
}

// An empty array is a valid list with no markets, so it clears both containers; a reply that fails
// to decode keeps the rows instead.
TEST_F(MarketList, EmptyReplyEmptiesBothLists)
{
    load(three_markets);
    http.queue("market.php", "[]");
    app.screen().find<MarketGet>()->CallPUI();
    frames(1);
    EXPECT_TRUE(node("MarketContainer").children().empty());
    EXPECT_TRUE(node("ChartContainer").children().empty());
    EXPECT_EQ(MarketGet::MarketsData, "[]");
}

TEST_F(MarketList, FailedLoadsKeepWhatIsShown)
{
    struct Case {
        const char* name;
        long status; // 0: no connection
        const char* body;
        bool stores_text;
    };
    // Whether the text is stored depends on the status, not on its content. A 200 reply replaces
    // MarketsData even if it does not decode, so the stored text and the rows shown can differ;
    // 204 counts as a failed load and stores nothing.
    const Case cases[] = {
        { "no connection", 0, "", false },
        { "server error", 500, "oops", false },
        { "no content", 204, "", false },
        { "not JSON", 200, "<html>maintenance</html>", true },
        { "not an array", 200, R"({"id": 1})", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // MarketsData is static and still holds the previous case's text; clearing it means the
        // good load below has to fill it.
        MarketGet::MarketsData.clear();
        load(three_markets);
        if (c.status == 0)
            http.queue_failure("market.php");
        else
            http.queue("market.php", c.body, c.status);
        app.screen().find<MarketGet>()->CallPUI();
        frames(1);
        EXPECT_EQ(node("MarketContainer").children().size(), 3U);
        EXPECT_EQ(node("ChartContainer").children().size(), 3U);
        EXPECT_EQ(MarketGet::MarketsData, c.stores_text ? std::string(c.body) : three_markets);
    }
}

}
