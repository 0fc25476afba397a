// Opening a market from its row: the draw decision, the game menu with the entries the draw offers, picking an
// entry, and the draw buttons.
#include "markets/ManageBettingPanel.h"
#include "markets/MarketBetting.h"
#include "markets/MarketGet.h"
#include "markets/PannaGetAPi.h"
#include "tests/support/LobbyFixture.h"

namespace {

using markets_test::at;

// One market open from 15:00 to 17:00, and a second one whose open time does not read.
const std::string markets_reply = R"([
 {"id": 1, "marketname": "KALYAN", "result": "", "opentime": "15:00", "closetime": "17:00"},
 {"id": 2, "marketname": "ODD", "result": "", "opentime": "soon", "closetime": "23:00"}
])";

// Every game type, as the service lists them.
std::string menu_reply()
{
    // The reply is a JSON array whose ids run from 1 to 18 in order, so the entry with id n
    // becomes row n - 1 of the menu. pick() relies on this order.
    std::string reply = "[";
    for (int id = 1; id <= 18; ++id)
        reply += (id > 1 ? "," : "") + std::string(R"({"status":1,"id":)") + std::to_string(id)
            + R"(,"pannaname":"Game )" + std::to_string(id) + R"(","message":""})";
    return reply + "]";
}

// Fixture whose helpers act only through taps on the row controls, so each test runs the lobby's
// own path from a row to the menu and on to the betting panel.
class MarketDraw : public markets_test::Lobby {
protected:
    void SetUp() override { load(markets_reply, menu_reply()); }

    // Row index counts from 0 in the order of the reply; control is "OpenDraw" or "CloseDraw",
    // which set ManageBettingPanel::openclose to 1 or 2.
    void open_market(std::size_t row_index, const char* control)
    {
        tap(*row("MarketContainer", row_index).find(control));
    }
    // Reads the ids back from the screen: the second label of an entry shows its game type, and
    // entries hidden for the current draw are skipped. std::stoi throws if that label shows no
    // number.
    std::vector<int> shown_entries()
    {
        std::vector<int> ids;
        for (auto& entry : node("PannaConatiner").children()) {
            if (entry->active())
                ids.push_back(std::stoi(entry->text_labels()[1]->text()));
        }
        return ids;
    }
    // Game types count from 1 and rows from 0, so pick(3) taps row 2.
    void pick(int game_type) { tap(*row("PannaConatiner", static_cast<std::size_t>(game_type - 1)).find("PannaCard")); }
    MarketBetting& betting() { return *app.screen().find<MarketBetting>(); }
};

TEST_F(MarketDraw, MenuEntriesComeFromTheService)
{
    // The menu is requested while the lobby loads in SetUp, so the request is already recorded
    // here without any tap.
    const auto& requests = http.to("getpanna.php");
    ASSERT_EQ(requests.size(), 1U);
    ASSERT_EQ(requests[0].form.size(), 1U);
    EXPECT_EQ(requests[0].form[0].name, "Token");
    EXPECT_EQ(requests[0].form[0].value, "tok-1");

    ASSERT_EQ(node("PannaConatiner").children().size(), 18U);
    EXPECT_EQ(labels_of(row("PannaConatiner", 8)), (std::vector<std::string> { "Game 9", "9" }));
    // Entry i shows picture i + 1; the layout has four, so entries from the fourth on keep the template's.
    auto& pictures = app.screen().find<PannaGetAPi>()->PananImage;
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(row("PannaConatiner", i).find("PannaImage")->picture(), pictures[i + 1]) << i;
    // Entry 3 would need picture 4, but the last of the four has index 3, so the entry keeps the
    // template's empty picture and a log line tells of it.
    EXPECT_EQ(row("PannaConatiner", 3).find("PannaImage")->picture(), nullptr);
    EXPECT_TRUE(logged("No picture for game menu entry 3"));
}

TEST_F(MarketDraw, OpenTimesDecideTheMenu)
{
    const std::vector<int> every { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18 };
    // Once the open time is past, seven game types leave the menu: 2, 12, 13, 14, 16, 17 and 18.
    const std::vector<int> close_draw { 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15 };
    struct Case {
        platform::LocalTime now;
        std::size_t market;
        const char* log_line;
        bool menu_shown;
        // 1 while both draws are open, 2 when only the close draw is left, and still 0 when a
        // closed market was tapped after a fresh load.
        int MarketType;
        std::vector<int> entries;
    };
    const Case cases[] = {
        { at(14, 0), 0, "market full open", true, 1, every },
        { at(16, 0), 0, "Market half open", true, 2, close_draw },
        { at(9, 0), 1, "Market half open", true, 2, close_draw }, // an open time that does not read is past
        { at(17, 0), 0, "Market Closed", false, 0, every },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log_line);
        // The lobby is loaded anew for each case. Otherwise the closed market, which leaves the
        // menu alone, would show the 11 entries and MarketType 2 of the case before it instead of
        // 18 and 0.
        load(markets_reply, menu_reply());
        clock.set_local(c.now);
        // Drops the lines logged so far, so that the ones checked below come from this tap.
        log.lines.clear();
        open_market(c.market, "OpenDraw");
        EXPECT_TRUE(logged("SelectMarketl" + std::to_string(c.market)));
        EXPECT_TRUE(logged(c.log_line));
        EXPECT_EQ(node("SelectMakretType").active(), c.menu_shown);
        EXPECT_EQ(betting().MarketType, c.MarketType);
        EXPECT_EQ(shown_entries(), c.entries);
        EXPECT_EQ(MarketBetting::SelectMarketl, static_cast<int>(c.market));
        EXPECT_EQ(node("Marketname1").text(), c.market == 0 ? "KALYAN" : "ODD");
        EXPECT_EQ(node("Marketname2").text(), node("Marketname1").text());
        EXPECT_EQ(ManageBettingPanel::openclose, 1) << "the open control sets the draw, even for a closed market";
    }
}

TEST_F(MarketDraw, ClosedMarketShowsThePopupForOneSecond)
{
    clock.set_local(at(17, 0));
    open_market(0, "CloseDraw");
    EXPECT_EQ(popup(), "Market Closed");
    EXPECT_EQ(ManageBettingPanel::openclose, 2);
    frames(61);
    EXPECT_EQ(popup(), "");
}

TEST_F(MarketDraw, PickingAnEntryResetsTheDraw)
{
    struct Case {
        platform::LocalTime now;
        const char* control;
        bool open_usable;
        int openclose;
    };
    // The draw follows the clock at the moment of picking, not the control tapped: at 14:00
    // CloseDraw has set 2 and the pick puts it back to 1, while at 16:00 OpenDraw has set 1 and
    // the pick makes it 2.
    const Case cases[] = {
        { at(14, 0), "CloseDraw", true, 1 },
        { at(14, 0), "OpenDraw", true, 1 },
        { at(16, 0), "OpenDraw", false, 2 },
        { at(16, 0), "CloseDraw", false, 2 },
    };
    const platform::Color white { 1, 1, 1, 1 };
    const platform::Color black { 0, 0, 0, 1 };
    for (const Case& c : cases) {
        // Nothing is loaded again between these cases, so the buttons start as the previous case
        // left them and each pick has to set pictures, colours and usability afresh.
        SCOPED_TRACE(c.control);
        clock.set_local(c.now);
        open_market(0, c.control);
        // Game type 3 is offered both at 14:00 and at 16:00, so one pick serves all the cases.
        pick(3);
        EXPECT_EQ(MarketBetting::ViewMarket, 3);
        EXPECT_EQ(ManageBettingPanel::ANkNUmber, 3);
        EXPECT_TRUE(node("BettingNumberPanel").active());
        EXPECT_EQ(ManageBettingPanel::openclose, c.openclose);
        const bool open = c.openclose == 1;
        // Each draw has two buttons that must look alike. The chosen draw gets ColorImage with
        // white text, the other one BgRemove with black text.
        for (const char* name : { "OpenButton", "OpenButton1" }) {
            EXPECT_EQ(node(name).interactable(), c.open_usable) << name;
            EXPECT_EQ(node(name).picture(), open ? betting().ColorImage : betting().BgRemove) << name;
            EXPECT_EQ(node(std::string(name) + "Text").color, open ? white : black) << name;
        }
        for (const char* name : { "CloseButton", "CloseButton1" }) {
            EXPECT_TRUE(node(name).interactable()) << name;
            EXPECT_EQ(node(name).picture(), open ? betting().BgRemove : betting().ColorImage) << name;
            EXPECT_EQ(node(std::string(name) + "Text").color, open ? black : white) << name;
        }
    }
}

TEST_F(MarketDraw, DrawButtonsSwitchTheDrawWhileBothAreOpen)
{
    clock.set_local(at(14, 0));
    open_market(0, "OpenDraw");
    pick(1);
    tap(node("CloseButton"));
    EXPECT_EQ(ManageBettingPanel::openclose, 2);
    EXPECT_EQ(node("CloseButtonText").color, (platform::Color { 1, 1, 1, 1 }));
    tap(node("OpenButton"));
    EXPECT_EQ(ManageBettingPanel::openclose, 1);
    // The first tap was checked on the text of CloseButton, this one on that of OpenButton1, so a
    // tap on one button must also recolour its twin.
    EXPECT_EQ(node("OpenButton1Text").color, (platform::Color { 1, 1, 1, 1 }));

    clock.set_local(at(16, 0));
    open_market(0, "OpenDraw");
    pick(1);
    EXPECT_TRUE(app.screen().tap(node("OpenButton"))) << "the open draw cannot be chosen once it is past";
    EXPECT_EQ(ManageBettingPanel::openclose, 2);
}

TEST_F(MarketDraw, MenuRebuildBringsHiddenEntriesBack)
{
    clock.set_local(at(16, 0));
    open_market(0, "OpenDraw");
    ASSERT_FALSE(row("PannaConatiner", 1).active());
    // Rebuilding the menu sends a new request, which needs a reply of its own; the frame after
    // CallPUI lets it arrive.
    http.queue("getpanna.php", menu_reply());
    app.screen().find<PannaGetAPi>()->CallPUI();
    frames(1);
    // Entries are hidden when a market is opened, not when the menu is built, so game type 2 is
    // back although MarketType still says that only the close draw is left.
    EXPECT_TRUE(row("PannaConatiner", 1).active());
    EXPECT_EQ(betting().MarketType, 2);
}

// The market is found by its id, not by its place in the list: Bravo's row opens Bravo, with Bravo's times.
TEST_F(MarketDraw, MarketIsFoundByItsId)
{
    // Ids and places disagree on purpose: taking id - 1 as a place in the list would turn Bravo's
    // id 2 into place 1, which is Alpha.
    const std::string shuffled
        = R"([{"id": 2, "marketname": "Bravo", "result": "", "opentime": "15:00", "closetime": "17:00"},
                                    {"id": 1, "marketname": "Alpha", "result": "", "opentime": "09:00", "closetime": "11:00"}])";
    struct Case {
        std::size_t row;
        const char* name;
        // The id less one, not the row: Bravo stands in row 0 but has id 2, which gives 1.
        int SelectMarketl;
        bool menu_shown;
    };
    const Case cases[] = {
        { 0, "Bravo", 1, true },
        { 1, "Alpha", 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(shuffled, menu_reply());
        // At noon Bravo, open from 15:00, still offers both draws, while Alpha closed at 11:00, so
        // the menu also tells which market's times were used.
        clock.set_local(at(12, 0));
        open_market(c.row, "OpenDraw");
        EXPECT_EQ(node("Marketname1").text(), c.name);
        EXPECT_EQ(MarketBetting::SelectMarketl, c.SelectMarketl);
        EXPECT_EQ(node("SelectMakretType").active(), c.menu_shown);
    }
}

TEST_F(MarketDraw, MarketIdNotInTheListOpensNothing)
{
    const std::string gap = R"([{"id": 1, "marketname": "A", "result": "", "opentime": "23:00", "closetime": "23:30"},
                               {"id": 7, "marketname": "B", "result": "", "opentime": "23:00", "closetime": "23:30"}])";
    load(gap, menu_reply());
    // Opening market A first gives SelectMarketl and the name known values, which the failed taps
    // below must leave unchanged.
    open_market(0, "OpenDraw");
    // Hidden by hand, since the menu left from market A would otherwise mask one shown by a failed
    // tap.
    node("SelectMakretType").set_active(false);
    // An id above those listed, one that gives -1 when lowered by one, and the smallest 32-bit
    // int, where subtracting one would overflow.
    for (const char* id : { "9", "0", "-2147483648" }) {
        SCOPED_TRACE(id);
        // The tap takes the market's id from the text of the row's fifth label, so changing the
        // text is enough to ask for another market.
        row("MarketContainer", 1).text_labels()[4]->set_text(id);
        open_market(1, "OpenDraw");
        EXPECT_TRUE(logged("No market with id " + std::string(id) + " in the market list"));
        EXPECT_FALSE(node("SelectMakretType").active());
        EXPECT_EQ(MarketBetting::SelectMarketl, 0);
        EXPECT_EQ(node("Marketname1").text(), "A");
    }
}

// The back key closes the betting panel, then the game menu, with the typed amount kept, and only then, pressed
// twice, ends the client.
TEST_F(MarketDraw, BackKeyClosesThePanelsOpenedLastFirst)
{
    clock.set_local(at(14, 0));
    open_market(0, "OpenDraw");
    pick(1);
    row("BetInputcontainer", 3).find("BetAmount")->set_text("10");
    struct Step {
        bool grid;
        bool menu;
        bool quits;
    };
    // The first press closes the grid and the second the menu; the third finds nothing open and
    // does not quit yet, and the fourth ends the client.
    for (const Step& step : { Step { false, true, false }, Step { false, false, false }, Step { false, false, false },
             Step { false, false, true } }) {
        app.screen().press_back();
        EXPECT_EQ(node("BettingNumberPanel").active(), step.grid);
        EXPECT_EQ(node("SelectMakretType").active(), step.menu);
        EXPECT_EQ(app.screen().quit_requested(), step.quits);
    }
    EXPECT_EQ(row("BetInputcontainer", 3).find("BetAmount")->text(), "10");
}

TEST_F(MarketDraw, UndecodableMarketListOpensNothing)
{
    // The rows were built from the good reply and stay on screen; the tap decodes MarketsData
    // again, so replacing it now makes just the opening fail.
    MarketGet::MarketsData = "<html>";
    open_market(0, "OpenDraw");
    EXPECT_FALSE(node("SelectMakretType").active());
    EXPECT_EQ(node("Marketname1").text(), "");
}

TEST_F(MarketDraw, LabelsThatShowNoNumberHandNothingOn)
{
    row("MarketContainer", 0).text_labels()[4]->set_text("one");
    open_market(0, "OpenDraw");
    EXPECT_TRUE(logged("Label \"MarketId\" does not show a whole number: one"));
    EXPECT_FALSE(node("SelectMakretType").active());
    // The draw is not set either, unlike for a closed market, where the control still sets
    // openclose: an unreadable label stops the tap before anything is handed on.
    EXPECT_EQ(ManageBettingPanel::openclose, 0);
}

}
