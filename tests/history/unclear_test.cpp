// The unclear-wallet popup of one market: the request, the rows with their ten names, the service's refusal and
// the empty list, and the control on a market row that opens it.
#include "history/UnclearHistroy.h"
#include "markets/MarketGet.h"
#include "tests/history/HistoryFixture.h"

namespace {

using test_support::ok;

// Drives the unclear popup on a test client through the steps a player's tap sets off: load the
// screen, queue a service reply, open the popup by a tap or by GetMarketId, then run frames so the
// reply lands. What the screen then shows is compared as text: the rows, the title and the error
// label. Replies have to be queued before the frames that deliver them, and load() has to come
// before any node is looked up. The back-key test at the end stands apart from this fixture and
// builds its own client on the lobby screen.
class Unclear : public history_test::Histories {
protected:
    // A market row whose id label reads `id`, as the market list builds them.
    platform::Node& market_row(const std::string& id)
    {
        // The container and the row to copy are both looked up on the current screen, so load()
        // must have run first.
        platform::Node& row = client.app.screen().add_row(client.node("Rows"), client.node("Row"));
        row.find("RowId")->set_text(id);
        return row;
    }
    std::vector<std::vector<std::string>> rows() { return rows_of("Unclear", "UnclearHistroyConatiner"); }
};

TEST_F(Unclear, MarketRowOpensThePopupWithTheEntriesOfItsMarket)
{
    load();
    // The panna numbers cover both ends of the name list and one past it: 1 gives the first name,
    // 10 the tenth, and 11 has no name, so the number itself is shown. For opneclose only 1 reads
    // Open; 2 and 0 both read Close. The status 0 on the third entry does not keep it from
    // becoming a row.
    client.http.queue("UnclearHistroy.php",
        ok(R"([{"status": 1, "message": "", "amount": 150, "panna": 1, "opneclose": 1, "number": 5},
                             {"status": 1, "amount": 99.5, "panna": 10, "opneclose": 2, "number": 123},
                             {"status": 0, "amount": 1, "panna": 11, "opneclose": 0, "number": 7}])"));
    client.tap(*market_row("2").find("RowUnclear"));
    EXPECT_TRUE(client.node("PanelOn").active()) << "the popup opens before the reply";
    client.frames(2);

    const auto& sent = client.http.requests_to("UnclearHistroy.php");
    // Stops here on a wrong count, because sent[0] is read next.
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].field_names(), (std::vector<std::string> { "verToken", "market" }));
    EXPECT_EQ(sent[0].field("verToken"), "tok-1");
    EXPECT_EQ(sent[0].field("market"), "2");
    EXPECT_EQ(rows(),
        (std::vector<std::vector<std::string>> {
            { "150", "Single Digit ", "Open", "5" },
            { "99.5", "Panna Family", "Close", "123" },
            { "1", "11", "Close", "7" },
        }));

    // Closing only hides the panel. The rows are left in place, which the last check pins down.
    client.tap("UnclearClose");
    EXPECT_FALSE(client.node("PanelOn").active());
    EXPECT_EQ(rows().size(), 3U) << "the rows stay until the next load";
}

TEST_F(Unclear, RefusalsAndFailures)
{
    struct Case {
        const char* name;
        platform::net::HttpOutcome outcome;
        // Whether the row left by an earlier successful reply is gone after this outcome.
        bool rows_removed;
        const char* message;
    };
    // Only a reply that is accepted and holds an array replaces the old rows. The 201 case carries
    // a proper refusal, yet its "x" must not be shown, so that status counts as a failure and not
    // as an answer. The object is valid JSON but no array, and fails the same way.
    const Case cases[] = {
        { "refusal", ok(R"([{"status": 0, "message": "No unclear entries for this market"}])"), true,
            "No unclear entries for this market" },
        { "empty array", ok("[]"), true, "" },
        { "no connection", test_support::no_connection(), false, "" },
        { "status 201", test_support::status(201, R"([{"status": 0, "message": "x"}])"), false, "" },
        { "not JSON", ok("<html>"), false, "" },
        { "an object", ok(R"({"status": 1})"), false, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load();
        // First fills the list with one row, so that each outcome below has something to remove or
        // keep. Panna 4 counts from one and so gives the fourth name, SP.
        client.http.queue(
            "UnclearHistroy.php", ok(R"([{"status": 1, "amount": 5, "panna": 4, "opneclose": 1, "number": 120}])"));
        client.app.screen().find<UnclearHistroy>()->GetMarketId(1);
        client.frames(2);
        ASSERT_EQ(rows().size(), 1U);
        EXPECT_EQ(rows()[0][1], "SP");
        // Hidden by hand, so that the later check proves the second GetMarketId opened the panel;
        // otherwise it would still be open from the first.
        client.node("PanelOn").set_active(false);

        client.http.queue("UnclearHistroy.php", c.outcome);
        client.app.screen().find<UnclearHistroy>()->GetMarketId(3);
        client.frames(2);
        EXPECT_TRUE(client.node("PanelOn").active());
        EXPECT_EQ(rows().size(), c.rows_removed ? 0U : 1U);
        EXPECT_EQ(in("Unclear", "SHowError").text(), c.message);
        // Each finished request must be released, whether it succeeded, was refused or failed.
        EXPECT_TRUE(client.http.all_released());
    }
}

// Two markets opened in quick succession: only the reply to the market the popup shows now fills it, whichever
// order the replies come in.
TEST_F(Unclear, AReplyForAMarketNoLongerShownIsDropped)
{
    struct Case {
        const char* order;
        int first_reply_frames; // the first market's reply, against the second's after 2 frames
    };
    const Case cases[] = { { "the first reply comes last", 4 }, { "the first reply comes first", 1 } };
    MarketGet::MarketsData = R"([{"id": 1, "marketname": "Sunrise"}, {"id": 2, "marketname": "Milan"}])";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        load();
        client.http.queue("UnclearHistroy.php", ok(R"([{"status": 0, "message": "Nothing for Sunrise"}])"),
            test_support::after_frames(c.first_reply_frames));
        client.http.queue("UnclearHistroy.php",
            ok(R"([{"status": 1, "amount": 5, "panna": 4, "opneclose": 1, "number": 120}])"),
            test_support::after_frames(2));
        client.app.screen().find<UnclearHistroy>()->GetMarketId(1);
        client.app.screen().find<UnclearHistroy>()->GetMarketId(2);
        for (int frame = 0; frame < 5; ++frame) {
            client.frames(1);
            EXPECT_EQ(in("Unclear", "SHowError").text(), "") << "frame " << frame;
        }
        EXPECT_EQ(client.node("UnclearMarketName").text(), "Milan");
        EXPECT_EQ(rows(), (std::vector<std::vector<std::string>> { { "5", "SP", "Open", "120" } }));
        EXPECT_EQ(in("Unclear", "SHowError").text(), "");
        EXPECT_TRUE(client.http.all_released());
    }
}

TEST_F(Unclear, OpeningClearsTheLastMessage)
{
    load();
    client.http.queue("UnclearHistroy.php", ok(R"([{"status": 0, "message": "Nothing here"}])"));
    client.app.screen().find<UnclearHistroy>()->GetMarketId(1);
    client.frames(2);
    ASSERT_EQ(in("Unclear", "SHowError").text(), "Nothing here");
    // No reply is queued and no frame runs after this call, so the empty label can only come from
    // the opening itself.
    client.app.screen().find<UnclearHistroy>()->GetMarketId(2);
    EXPECT_EQ(in("Unclear", "SHowError").text(), "");
}

TEST_F(Unclear, TitleNamesTheMarketWithThatId)
{
    struct Case {
        int id;
        const char* title; // "" when no market has that id
    };
    // Ids 1 and 0 would hit Sunrise if the id were taken as a position in the list, counted from
    // one or from zero. Their empty titles show that the id field is matched.
    const Case cases[] = { { 2, "Milan" }, { 5, "Sunrise" }, { 1, "" }, { 0, "" } };
    // Set once, ahead of the loop: the list has to survive the load() of each case.
    MarketGet::MarketsData = R"([{"id": 5, "marketname": "Sunrise"}, {"id": 2, "marketname": "Milan"}])";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        load();
        // Drops what earlier cases and this load wrote, so only lines from the opening are
        // searched.
        client.log.lines.clear();
        // A leftover title makes the empty result meaningful: an unknown market must clear the
        // label, not merely leave it alone.
        client.node("UnclearMarketName").set_text("Old");
        client.app.screen().find<UnclearHistroy>()->GetMarketId(c.id);
        EXPECT_EQ(client.node("UnclearMarketName").text(), c.title);
        // The log line is expected exactly when the title is empty: id 1 must write it, id 2 must
        // not.
        EXPECT_EQ(client.logged("No market with id " + std::to_string(c.id) + " in the market list"),
            std::string(c.title).empty());
        EXPECT_TRUE(client.node("PanelOn").active());
        // The request goes out during the call, before a frame runs, and even for an id the list
        // lacks. The last request is taken because earlier cases may have left theirs.
        EXPECT_EQ(client.http.requests_to("UnclearHistroy.php").back().field("market"), std::to_string(c.id));
    }
}

TEST_F(Unclear, NamesItsOwnTenGameTypes)
{
    load();
    // The order is part of the contract, since panna n shows entry n - 1. The space after "Single
    // Digit" belongs to the name and appears in the rows too.
    EXPECT_EQ(client.app.screen().find<UnclearHistroy>()->PannaName,
        (std::vector<std::string> { "Single Digit ", "Jodi Digits", "Triple Panna", "SP", "DP", "Jodi Family",
            "Red Jodi", "Red Jodi Fa.", "Cycle Patt", "Panna Family" }));
}

TEST_F(Unclear, ARowWhoseLabelIsNoNumberOpensNothing)
{
    load();
    client.tap(*market_row("two").find("RowUnclear"));
    // Gives a late opening or request the chance to show up before both are ruled out.
    client.frames(2);
    EXPECT_FALSE(client.node("PanelOn").active());
    EXPECT_TRUE(client.http.requests_to("UnclearHistroy.php").empty());
}

// On the lobby: the device's back key closes the popup as it closes any other sheet, instead of walking past it
// and ending the client from the home panel it covers.
TEST(LobbyUnclear, TheBackKeyClosesThePopupFirst)
{
    struct Case {
        const char* name;
        bool closed_by_its_control; // closed before the back key
        bool popup_after_back;
        bool quit_asked_after_back; // at the home panel the back key asks for a second press
    };
    const Case cases[] = {
        { "popup open", false, false, false },
        { "popup closed by its control", true, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TestApp client;
        client.store->set_string("Token", "tok-1");
        client.http.set_default_for_all(ok("[]"));
        client.http.set_default(
            "livewalletdata.php", ok(R"([{"status":1,"wallet":0,"WinAmount":0,"UnclearWallet":0}])"));
        client.http.set_default("market.php",
            ok(R"([{"id": 1, "marketname": "Sunrise", "result": "", "opentime": "10:00 AM", "closetime": "11:00 AM"}])"));
        client.load("Lobby");
        client.advance(1.1);
        platform::Node& markets = client.node("MarketContainer");
        ASSERT_EQ(markets.children().size(), 1U);
        client.tap(*markets.children().front()->find("MarketUnclearHistory"));
        client.frames(2);
        ASSERT_TRUE(client.node("PanelOn").active());
        if (c.closed_by_its_control)
            client.tap("UnclearHistroyClose");
        client.app.screen().press_back();
        client.frames(1);
        EXPECT_EQ(client.node("PanelOn").active(), c.popup_after_back);
        EXPECT_EQ(client.node("QuitNote").active(), c.quit_asked_after_back);
        EXPECT_FALSE(client.app.screen().quit_requested());
    }
}

}
