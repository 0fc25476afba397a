// Tests of digit entry's controller on a small screen of its own, on the virtual clock: the checks while typing,
// generation with its markers and totals, the rows one per frame, deletion, reset and the toggles.
#include "markets/GetNumber.h"

#include "markets/ManageBettingPanel.h"
#include "platform/app/ClassValues.h"
#include "platform/ui/ScreenHost.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/ScreenOnClock.h"
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test_support::CapturedLine;
using test_support::CapturedLog;
using Level = platform::log::Level;
using Numbers = std::vector<std::string>;

// Digit entry with every bound field; the fields sit outside the panel that hosts the controller, so that the
// panel can be removed on its own. Row labels: number, points, a caption, the position.
constexpr const char* screen_layout = R"({"root": {"kind": "panel", "name": "Screen", "children": [
  {"kind": "panel", "name": "Entry", "controllers": ["GetNumber"]},
  {"kind": "input", "name": "StartSamInput"},
  {"kind": "input", "name": "inputField"},
  {"kind": "input", "name": "inputFieldPoint"},
  {"kind": "panel", "name": "ActivePanel"},
  {"kind": "panel", "name": "EnterDigitActive", "active": false, "children": [
    {"kind": "label", "name": "TotalBids"},
    {"kind": "label", "name": "TotalPoint"},
    {"kind": "list", "name": "EnterDigitConatiner"},
    {"kind": "template", "name": "EnterDigitRow", "children": [
      {"kind": "label", "name": "RowNumber"},
      {"kind": "label", "name": "RowPoints"},
      {"kind": "label", "name": "RowCaption", "text": "points"},
      {"kind": "label", "name": "RowPosition"}]}]},
  {"kind": "toggle", "name": "toggle1", "on": true},
  {"kind": "toggle", "name": "toggle2"},
  {"kind": "label", "name": "ErrorInput1", "active": false},
  {"kind": "label", "name": "ErrorInput2", "active": false},
  {"kind": "label", "name": "ErrorInput3", "active": false},
  {"kind": "button", "name": "myButton"}]}})";

// Each test gets a new screen, and with it a new controller, while the bet list, its points and
// the chosen game type are class-level values that outlast any screen. Constructor and destructor
// therefore both reset those values.
class DigitEntry : public testing::Test {
protected:
    DigitEntry()
    {
        // Has to come before the layout is loaded, so that the controller starts from start values
        // and not from what an earlier test left behind.
        platform::ClassValues::instance().reset_all();
        host.load_layout_text("Digits", screen_layout);
        // The host owns the controller. The pointer must not be used once the "Entry" node has
        // been removed.
        entry = host.find<GetNumber>();
    }

    // Leaves start values for whichever test runs next in this process, including tests that do
    // not use this fixture.
    ~DigitEntry() override { platform::ClassValues::instance().reset_all(); }

    // The name has to be one from the layout above, because the result of the search is
    // dereferenced directly.
    platform::Node& node(const char* name) { return *host.root()->find(name); }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            screen.frame();
    }

    // Typing one character at a time, as a player does.
    void type(const char* field, const std::string& text)
    {
        // Sets each prefix in turn, so "112" arrives as "1", "11" and "112" and the checks run at
        // every length. An empty text changes nothing.
        for (std::size_t length = 1; length <= text.size(); ++length)
            node(field).set_text(text.substr(0, length));
    }

    // Chooses a game type the way the betting panel does, then fills the fields and generates.
    void generate(std::int32_t game_type, const std::string& open, const std::string& digits, const std::string& points)
    {
        // The order matters: the reset works on the game type just chosen and empties the input
        // fields, so they can only be filled after it. Every call also hides the list of the
        // generation before.
        ManageBettingPanel::ANkNUmber = game_type;
        entry->OpenPannaReset();
        node("StartSamInput").set_text(open);
        node("inputField").set_text(digits);
        node("inputFieldPoint").set_text(points);
        entry->GenerateRecords();
    }

    std::vector<Numbers> rows()
    {
        // Copies the label texts of the rows present now, so a result kept by a test does not
        // change when later frames add or replace rows.
        std::vector<Numbers> texts;
        for (auto& row : node("EnterDigitConatiner").children())
            texts.push_back(test_support::labels_of(*row));
        return texts;
    }

    std::vector<bool> markers()
    {
        // In order: the open value, the digits, the points.
        // FailedGenerationShowsItsMarkerAndKeepsTheList shows which failure sets which one.
        return { node("ErrorInput1").active(), node("ErrorInput2").active(), node("ErrorInput3").active() };
    }

    // Declared ahead of the screen, so it is constructed before it and destroyed after it, and
    // catches lines written while the layout loads.
    CapturedLog capture;
    test_support::ScreenOnClock screen { MATKA_SOURCE_DIR "/assets" };
    // Refers into the member above and so has to be declared after it.
    platform::ScreenHost& host = screen.host;
    GetNumber* entry = nullptr;
};

TEST_F(DigitEntry, SangamListsShowTheirJoinedNumberInOneRow)
{
    struct Case {
        std::int32_t game_type;
        const char* open;
        const char* digits;
        const char* number;
        const char* label;
    };
    // Type 18 joins three digits and three, type 16 three and one, type 17 one and three. The bet
    // list holds the joined digits, while the row shows them with a hyphen between the two
    // entries.
    const Case cases[] = {
        { 18, "123", "456", "123456", "123-456" },
        { 16, "123", "4", "1234", "123-4" },
        { 17, "4", "123", "4123", "4-123" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        generate(c.game_type, c.open, c.digits, "10");
        // The first row appears during generation itself. The two extra frames show that no second
        // row follows and that the row of the previous case has been replaced.
        frames(2);
        EXPECT_EQ(GetNumber::FinalBettArray, Numbers { c.number });
        EXPECT_EQ(GetNumber::pointBet, 10);
        EXPECT_EQ(rows(), (std::vector<Numbers> { { c.label, "10", "points", "0" } }));
        EXPECT_EQ(node("TotalBids").text(), "1");
        EXPECT_EQ(node("TotalPoint").text(), "10");
        EXPECT_TRUE(node("EnterDigitActive").active());
        EXPECT_FALSE(node("ActivePanel").active());
        EXPECT_EQ(markers(), (std::vector<bool> { false, false, false }));
    }
}

TEST_F(DigitEntry, FailedGenerationShowsItsMarkerAndKeepsTheList)
{
    struct Case {
        const char* name;
        std::int32_t game_type;
        const char* open;
        const char* digits;
        const char* points;
        std::vector<bool> markers;
        std::int32_t pointBet;
    };
    // The last column shows the order of the checks. Points that cannot be used leave pointBet at
    // 0, replacing the 20 of the earlier list, while a bad number still leaves it at 10, so the
    // points are taken before the number is looked at.
    const Case cases[] = {
        { "points abc", 7, "", "5", "abc", { false, false, true }, 0 },
        { "negative points", 7, "", "5", "-10", { false, false, true }, 0 },
        { "half sangam (a) open pana short", 16, "12", "4", "10", { true, false, false }, 10 },
        { "half sangam (b) open ank long", 17, "45", "123", "10", { false, true, false }, 10 },
        { "full sangam open value with a sign", 18, "-12", "456", "10", { false, true, false }, 10 },
        { "sp with two digits", 7, "", "12", "10", { false, true, false }, 10 },
        { "pana family of a triple", 6, "", "999", "10", { false, true, false }, 10 },
        { "grid game type", 1, "", "5", "10", { false, true, false }, 10 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case a real list to lose: game type 7 with "5" makes twelve numbers, and
        // twenty frames are enough to add all their rows.
        generate(7, "", "5", "20");
        frames(20);
        const Numbers earlier = GetNumber::FinalBettArray;
        ASSERT_EQ(earlier.size(), 12U);

        generate(c.game_type, c.open, c.digits, c.points);
        EXPECT_EQ(markers(), c.markers);
        EXPECT_EQ(GetNumber::pointBet, c.pointBet);
        // The reset inside generate has hidden the panel, and a failed generation must not show it
        // again.
        EXPECT_FALSE(node("EnterDigitActive").active());
        // The earlier list survives a failure unchanged; only a successful generation replaces it.
        EXPECT_EQ(GetNumber::FinalBettArray, earlier);
    }
}

TEST_F(DigitEntry, ZeroPointsBuildTheListWithAZeroTotal)
{
    // Zero is a valid amount and is told apart from "abc", which also ends as 0 but raises the
    // marker. Type 15 takes its choice from the toggles, the first being on in the layout, so the
    // empty digit field does not matter.
    generate(15, "", "", "0");
    EXPECT_EQ(GetNumber::FinalBettArray, (Numbers { "1", "3", "5", "7", "9" }));
    EXPECT_EQ(node("TotalBids").text(), "5");
    EXPECT_EQ(node("TotalPoint").text(), "0");
}

// 120 numbers at the largest points: the total no longer fits 32 bits and must still read right.
TEST_F(DigitEntry, TotalPointsOfALongListAtHighPoints)
{
    // 120 * 2147483647 = 257698037640, so the product has to be formed in a type wider than 32
    // bits.
    generate(10, "", "0123456789", "2147483647");
    EXPECT_EQ(node("TotalBids").text(), "120");
    EXPECT_EQ(node("TotalPoint").text(), "257698037640");
}

TEST_F(DigitEntry, RepeatsOfARuleMakeOneRowEach)
{
    // Ten different numbers at 5 points make 50. A repeat left in would raise the row count, the
    // bid count and the total together.
    generate(6, "", "112", "5");
    frames(20);
    EXPECT_EQ(
        GetNumber::FinalBettArray, (Numbers { "122", "126", "127", "166", "167", "177", "266", "267", "277", "677" }));
    EXPECT_EQ(rows().size(), 10U);
    EXPECT_EQ(node("TotalBids").text(), "10");
    EXPECT_EQ(node("TotalPoint").text(), "50");
}

TEST_F(DigitEntry, RowsAreAddedOnePerFrame)
{
    generate(10, "", "0123456789", "10");
    // Stops the test here if the list is short, since the loop below indexes it by row.
    ASSERT_EQ(GetNumber::FinalBettArray.size(), 120U);
    // One row is there before any frame has run, so after n frames there are n + 1 rows: 2 after
    // one, 52 after fifty more.
    EXPECT_EQ(rows().size(), 1U);
    frames(1);
    EXPECT_EQ(rows().size(), 2U);
    frames(50);
    EXPECT_EQ(rows().size(), 52U);
    // Only 68 rows are still to come, so the other 32 frames also show that adding stops at the
    // end of the list.
    frames(100);
    const std::vector<Numbers> shown = rows();
    ASSERT_EQ(shown.size(), 120U);
    for (std::size_t p = 0; p < shown.size(); ++p) {
        EXPECT_EQ(shown[p][0], GetNumber::FinalBettArray[p]);
        EXPECT_EQ(shown[p][1], "10");
        EXPECT_EQ(shown[p][3], std::to_string(p));
    }
}

TEST_F(DigitEntry, ANewerListReplacesOneStillBeingAdded)
{
    generate(10, "", "0123456789", "10");
    // Leaves the long list with 6 of its 120 rows shown when the next one is generated.
    frames(5);
    generate(8, "", "2", "7");
    // Long enough for the rest of the old list to arrive if its adding had not been stopped;
    // exactly nine rows prove that it was.
    frames(200);
    const std::vector<Numbers> shown = rows();
    ASSERT_EQ(shown.size(), 9U);
    for (std::size_t p = 0; p < shown.size(); ++p)
        EXPECT_EQ(shown[p], (Numbers { GetNumber::FinalBettArray[p], "7", "points", std::to_string(p) }));
}

TEST_F(DigitEntry, DeletingARow)
{
    generate(7, "", "5", "10");
    frames(20);
    Numbers expected = GetNumber::FinalBettArray;
    ASSERT_EQ(expected.size(), 12U);

    // The nearest positions outside the valid range 0 to 11. Both have to leave the list and its
    // rows as they were.
    for (int outside : { -1, 12 }) {
        entry->RemoveIndexArray(outside);
        frames(20);
        EXPECT_EQ(GetNumber::FinalBettArray, expected) << outside;
        EXPECT_EQ(rows().size(), 12U) << outside;
    }

    // Position 3 is the fourth number, 230, after 140, 159 and 168. The numbers behind it move up
    // by one, and their rows have to show the new positions, since a later deletion goes by
    // position.
    entry->RemoveIndexArray(3);
    expected.erase(expected.begin() + 3);
    frames(20);
    EXPECT_EQ(GetNumber::FinalBettArray, expected);
    EXPECT_EQ(node("TotalBids").text(), "11");
    // Eleven numbers at 10 points: the total follows the shorter list, with the points per number
    // unchanged.
    EXPECT_EQ(node("TotalPoint").text(), "110");
    const std::vector<Numbers> shown = rows();
    ASSERT_EQ(shown.size(), 11U);
    for (std::size_t p = 0; p < shown.size(); ++p)
        EXPECT_EQ(shown[p], (Numbers { expected[p], "10", "points", std::to_string(p) }));
}

TEST_F(DigitEntry, ChecksWhileTyping)
{
    ManageBettingPanel::ANkNUmber = 18;
    entry->OpenPannaReset();
    type("StartSamInput", "11");
    EXPECT_EQ(markers(), (std::vector<bool> { false, false, false }));
    type("StartSamInput", "112");
    EXPECT_EQ(markers(), (std::vector<bool> { true, false, false }));
    EXPECT_FALSE(node("myButton").interactable());
    // "11" raised nothing when it was typed on the way up, yet going back to it does not lift the
    // error. The marker of the open field stands until the reset.
    node("StartSamInput").set_text("11");
    EXPECT_TRUE(node("ErrorInput1").active());
    EXPECT_FALSE(node("myButton").interactable());

    // Choosing another game type clears the standing error.
    ManageBettingPanel::ANkNUmber = 7;
    // Clears the marker, makes the button usable again and empties the fields, which the checks
    // below confirm one by one.
    entry->OpenPannaReset();
    type("inputField", "5");
    EXPECT_EQ(markers(), (std::vector<bool> { false, false, false }));
    EXPECT_TRUE(node("myButton").interactable());
    EXPECT_EQ(node("StartSamInput").text(), "");
    EXPECT_EQ(node("inputFieldPoint").text(), "");

    ManageBettingPanel::ANkNUmber = 16;
    entry->OpenPannaReset();
    // Type 16 takes a single digit in this field, so the second character raises the marker and
    // locks the button.
    type("inputField", "45");
    EXPECT_TRUE(node("ErrorInput2").active());
    EXPECT_FALSE(node("myButton").interactable());
    // Unlike the open field, this one is judged anew at each change, so shortening it to one digit
    // lifts the error at once.
    node("inputField").set_text("4");
    EXPECT_FALSE(node("ErrorInput2").active());
    EXPECT_TRUE(node("myButton").interactable());
}

TEST_F(DigitEntry, TogglesActAsOneTwoWaySwitch)
{
    // Turning the second toggle on turns the first one off. That must not write a line of its own,
    // so exactly one line is expected.
    node("toggle2").set_on(true);
    EXPECT_EQ(entry->ToggelOn, 2);
    EXPECT_FALSE(node("toggle1").on());
    EXPECT_EQ(capture.lines, (std::vector<CapturedLine> { { Level::info, "Toggle 2 is ON" } }));

    // Switched off by itself, the choice stays, also across a reset.
    node("toggle2").set_on(false);
    // generate resets the controller first, so the even digits show that choice 2 outlives both
    // the switching off and the reset.
    generate(15, "", "", "10");
    EXPECT_EQ(GetNumber::FinalBettArray, (Numbers { "0", "2", "4", "6", "8" }));

    // Drops the line of the second toggle, so the next comparison sees only what the first one
    // writes.
    capture.clear();
    node("toggle1").set_on(true);
    EXPECT_EQ(entry->ToggelOn, 1);
    EXPECT_EQ(capture.lines, (std::vector<CapturedLine> { { Level::info, "Toggle 1 is ON" } }));
    // The "99" in the digit field has no effect: type 14 goes by the toggle choice, here 1, and
    // gives 1 to 5.
    generate(14, "", "99", "10");
    EXPECT_EQ(GetNumber::FinalBettArray, (Numbers { "1", "2", "3", "4", "5" }));
}

TEST_F(DigitEntry, ResetHidesTheListAndKeepsIt)
{
    generate(8, "", "2", "10");
    frames(20);
    // Generation has hidden this panel, so it is shown by hand; otherwise the check after the
    // reset would pass without the reset doing anything.
    node("ActivePanel").set_active(true);
    entry->OpenPannaReset();
    EXPECT_FALSE(node("EnterDigitActive").active());
    EXPECT_FALSE(node("ActivePanel").active());
    EXPECT_EQ(node("inputField").text(), "");
    // The reset hides the list without emptying it: the numbers, the points and the rows all stay.
    EXPECT_EQ(GetNumber::FinalBettArray.size(), 9U);
    EXPECT_EQ(GetNumber::pointBet, 10);
    EXPECT_EQ(rows().size(), 9U);
}

// Once the controller has gone, changing its fields must not call into it.
TEST_F(DigitEntry, FieldsOutliveTheController)
{
    // Destroys the controller while the fields it listened to live on. From here the entry pointer
    // of the fixture is stale.
    host.remove_node(node("Entry"));
    ASSERT_EQ(host.find<GetNumber>(), nullptr);
    node("inputField").set_text("12");
    node("StartSamInput").set_text("112");
    // With the controller present this would write "Toggle 2 is ON", so an empty log shows that
    // nobody was called.
    node("toggle2").set_on(true);
    node("toggle1").set_on(true);
    EXPECT_TRUE(capture.lines.empty());
}

TEST_F(DigitEntry, TheDriverSeesTheBetListAndItsPoints)
{
    // 0 and 5 are partners, so the family has four members instead of eight.
    generate(12, "", "05", "25");
    // Reads the values by their registered names, without going through the controller or the
    // screen.
    const nlohmann::ordered_json state = platform::ClassValues::instance().report();
    EXPECT_EQ(state["FinalBettArray"], nlohmann::ordered_json({ "00", "05", "50", "55" }));
    EXPECT_EQ(state["pointBet"], 25);
}

}
