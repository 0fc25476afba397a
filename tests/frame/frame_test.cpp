// The screen frame: the back key's panel stack, popups, the side panel's slide, the banner and numeric inputs,
// on small screens of their own and a virtual clock.
#include "frame/BackButtonHandler.h"
#include "frame/ImageSlider.h"
#include "frame/MobileNumberPad.h"
#include "frame/MovePanelWithAnimation.h"
#include "frame/PopupController.h"
#include "platform/ui/ScreenHost.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/ScreenOnClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::Node;

namespace {

// A screen host on a virtual clock, with the frame order of the client and the log lines it wrote.
struct Screen : test_support::ScreenOnClock {
    // As a member it is built after the ScreenOnClock base but before the constructor's body, so
    // it is in place when the layout loads.
    test_support::CapturedLog log;

    explicit Screen(const std::string& layout) : ScreenOnClock(MATKA_SOURCE_DIR "/tests/frame")
    {
        host.load_layout_text("Test", layout);
    }
    // Steps whole frames until the time is covered. The small margin absorbs rounding in the sum,
    // which could otherwise add a frame: at 1/60 s a frame, run(0.45) makes 27 frames.
    void run(double seconds)
    {
        for (double t = 0; t < seconds - 1e-9; t += frame_seconds)
            frame();
    }
    // Dereferences what find() returns, so the name has to exist in the layout.
    Node& node(const std::string& name) { return *host.root()->find(name); }
    // The host answers an accepted tap with nullopt. A failed ASSERT_EQ returns from this helper
    // alone, so the calling test is marked as failed but goes on.
    void tap(const std::string& name) { ASSERT_EQ(host.tap(node(name)), std::nullopt); }
    // Which of the named panels are shown, as a string of their names.
    std::string shown(std::initializer_list<const char*> names)
    {
        // The names come out in the order asked for, separated by one space; with none of them
        // shown the text is empty.
        std::string out;
        for (const char* name : names) {
            if (node(name).active())
                out += out.empty() ? name : std::string(" ") + name;
        }
        return out;
    }
};

// Three panels and buttons that open them on the stack, or show and hide them outside it.
const char* panels_layout = R"({
  "root": { "name": "Root", "controllers": ["BackButtonHandler", "PopupController"], "children": [
    { "name": "Home" },
    { "name": "A", "active": false },
    { "name": "B", "active": false },
    { "kind": "button", "name": "OpenA", "ops": [{ "op": "BackButtonHandler.OpenPanel", "node": "A" }] },
    { "kind": "button", "name": "OpenB", "ops": [{ "op": "BackButtonHandler.OpenPanel", "node": "B" }] },
    { "kind": "button", "name": "ShowB", "ops": [{ "op": "PopupController.ModelOpen", "node": "B" }] },
    { "kind": "button", "name": "HideB", "ops": [{ "op": "PopupController.ModelClose", "node": "B" }] },
    { "kind": "button", "name": "LobbyB", "ops": [{ "op": "PopupController.ModelOpenLobby", "node": "B" }] },
    { "kind": "button", "name": "SilderB", "ops": [{ "op": "PopupController.ModelOpenSilder", "node": "B" }] }
  ] },
  "lists": { "BackButtonHandler.panels": ["Home", "A", "B"] }
})";

TEST(BackButtonHandler, WalksTheStackBackThenEndsTheApplication)
{
    Screen screen(panels_layout);
    screen.tap("OpenA");
    screen.tap("OpenB");
    EXPECT_EQ(screen.shown({ "Home", "A", "B" }), "B");
    // Each step: what is shown after one back key, and whether the application was asked to end.
    struct Step {
        std::string shown;
        bool quits;
    };
    // At the bottom the first press only asks for a second one.
    for (const Step& step :
        { Step { "A", false }, Step { "Home", false }, Step { "Home", false }, Step { "Home", true } }) {
        screen.host.press_back();
        EXPECT_EQ(screen.shown({ "Home", "A", "B" }), step.shown);
        EXPECT_EQ(screen.host.quit_requested(), step.quits);
    }
    EXPECT_EQ(screen.log.texts(), std::vector<std::string> { "No more panels to go back to, quitting application." });
}

TEST(BackButtonHandler, AtTheBottomEndsOnlyOnASecondPressWithinTwoSeconds)
{
    const char* layout = R"({ "root": { "controllers": ["BackButtonHandler"], "children": [
        { "name": "Home" }, { "kind": "label", "name": "QuitNote", "active": false } ] },
      "lists": { "BackButtonHandler.panels": ["Home"] } })";
    // Each row: the seconds between the presses at the bottom, and whether the second one ends the application.
    struct Case {
        double gap;
        bool quits;
    };
    for (const Case& c : { Case { 0, true }, Case { 1.9, true }, Case { 2.1, false }, Case { 5, false } }) {
        SCOPED_TRACE(c.gap);
        Screen screen(layout);
        Node& note = screen.node("QuitNote");
        screen.host.press_back();
        EXPECT_FALSE(screen.host.quit_requested());
        EXPECT_TRUE(note.active());
        EXPECT_EQ(note.text(), "Press back again to quit");
        screen.run(c.gap);
        EXPECT_EQ(note.active(), c.gap < 2) << "the note shows for two seconds";
        screen.host.press_back();
        EXPECT_EQ(screen.host.quit_requested(), c.quits);
        // A press that came too late asks again, and one more ends it.
        if (!c.quits) {
            EXPECT_TRUE(note.active());
            screen.host.press_back();
            EXPECT_TRUE(screen.host.quit_requested());
        }
        EXPECT_EQ(screen.log.texts().size(), 1u);
    }
}

TEST(BackButtonHandler, LoadingPushesTheFirstPanelWithoutShowingIt)
{
    Screen screen(R"({ "root": { "controllers": ["BackButtonHandler"], "children": [
        { "name": "Home", "active": false }, { "name": "A", "active": false } ] },
      "lists": { "BackButtonHandler.panels": ["Home", "A"] } })");
    auto* handler = screen.host.find<BackButtonHandler>();
    ASSERT_EQ(handler->panelStack.size(), 1u);
    EXPECT_EQ(handler->panelStack.front(), &screen.node("Home"));
    EXPECT_FALSE(screen.node("Home").active());
    // Back twice with the one panel of the stack ends the application.
    screen.host.press_back();
    screen.host.press_back();
    EXPECT_TRUE(screen.host.quit_requested());
}

TEST(BackButtonHandler, OpeningTheTopPanelAgainPushesItTwiceAndKeepsItShown)
{
    Screen screen(panels_layout);
    screen.tap("OpenA");
    screen.tap("OpenA");
    // Home and A twice: opening does not look for duplicates. The first back key takes the upper A
    // off and shows the lower one, so it takes a second to reach Home.
    EXPECT_EQ(screen.host.find<BackButtonHandler>()->panelStack.size(), 3u);
    EXPECT_EQ(screen.shown({ "Home", "A" }), "A");
    screen.host.press_back();
    EXPECT_EQ(screen.shown({ "Home", "A" }), "A");
    EXPECT_FALSE(screen.host.quit_requested());
    screen.host.press_back();
    EXPECT_EQ(screen.shown({ "Home", "A" }), "Home");
}

TEST(BackButtonHandler, WithNoPanelsTheFirstOpenHidesNothingAndBackEnds)
{
    Screen screen(R"({ "root": { "controllers": ["BackButtonHandler"], "children": [
        { "name": "Home" }, { "name": "A", "active": false },
        { "kind": "button", "name": "OpenA", "ops": [{ "op": "BackButtonHandler.OpenPanel", "node": "A" }] } ] },
      "lists": { "BackButtonHandler.panels": [] } })");
    screen.tap("OpenA");
    EXPECT_EQ(screen.shown({ "Home", "A" }), "Home A");
    screen.host.press_back();
    screen.host.press_back();
    EXPECT_TRUE(screen.host.quit_requested());
}

TEST(PopupController, ShowsAndHidesOverTheBackKeysStack)
{
    Screen screen(panels_layout);
    // Each row: the control tapped and whether B is shown afterwards.
    struct Case {
        const char* control;
        bool b_shown;
    };
    for (const Case& c :
        { Case { "ShowB", true }, Case { "HideB", false }, Case { "LobbyB", true }, Case { "HideB", false } }) {
        screen.tap(c.control);
        EXPECT_EQ(screen.node("B").active(), c.b_shown) << c.control;
    }
    EXPECT_EQ(screen.host.find<BackButtonHandler>()->panelStack.size(), 1u);
    // A popup shown this way is closed by the back key before the stack is walked back.
    screen.tap("LobbyB");
    screen.host.press_back();
    EXPECT_FALSE(screen.host.quit_requested());
    EXPECT_FALSE(screen.node("B").active());
    screen.host.press_back();
    screen.host.press_back();
    EXPECT_TRUE(screen.host.quit_requested());
}

// Popups, the side panel and the stack together: the back key closes what was opened last, in the order of
// opening, and ends the application only from the bottom of the stack.
const char* overlays_layout = R"({
  "root": { "name": "Root", "controllers": ["BackButtonHandler", "PopupController"], "children": [
    { "name": "Home" },
    { "name": "A", "active": false },
    { "name": "Menu", "active": false },
    { "name": "Bet", "active": false },
    { "name": "Funds", "active": false },
    { "name": "Side", "controllers": ["MovePanelWithAnimation"], "children": [ { "name": "panel", "pos": [-750, 0] } ] },
    { "kind": "button", "name": "OpenA", "ops": [{ "op": "BackButtonHandler.OpenPanel", "node": "A" }] },
    { "kind": "button", "name": "ShowMenu", "ops": [{ "op": "PopupController.ModelOpenLobby", "node": "Menu" }] },
    { "kind": "button", "name": "ShowBet", "ops": [{ "op": "PopupController.ModelOpen", "node": "Bet" }] },
    { "kind": "button", "name": "CloseMenu", "ops": [{ "op": "PopupController.ModelClose", "node": "Menu" }] },
    { "kind": "button", "name": "ToFunds", "ops": [{ "op": "PopupController.ModelOpenSilder", "node": "Funds" }] },
    { "kind": "button", "name": "In", "ops": ["MovePanelWithAnimation.MovePanel"] }
  ] },
  "lists": { "BackButtonHandler.panels": ["Home", "A"] }
})";

TEST(BackButtonHandler, ClosesWhatWasOpenedLastFirst)
{
    struct Case {
        const char* name;
        std::vector<const char*> taps;
        // What shows ("Side" when the side panel is in); at the bottom one press asks, the next is "quit".
        std::vector<std::string> after_each_back;
    };
    const Case cases[] = {
        { "popups over the stack", { "OpenA", "ShowMenu", "ShowBet" }, { "A Menu", "A", "Home", "Home", "quit" } },
        { "the side panel slides out", { "In" }, { "Home", "Home", "quit" } },
        { "a panel opened from the side panel", { "OpenA", "In", "ToFunds", "ShowMenu" },
            { "A Funds", "A", "Home", "Home", "quit" } },
        { "the side panel over a popup", { "ShowMenu", "In" }, { "Home Menu", "Home", "Home", "quit" } },
        { "a popup closed by its own control", { "ShowMenu", "ShowBet", "CloseMenu" }, { "Home", "Home", "quit" } },
        { "a popup opened again is the last", { "ShowMenu", "ShowBet", "ShowMenu" },
            { "Home Bet", "Home", "Home", "quit" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen screen(overlays_layout);
        auto what_shows = [&] {
            std::string shown = screen.shown({ "Home", "A", "Menu", "Bet", "Funds" });
            if (screen.node("panel").position == platform::Vec2 { 0, 0 })
                shown += " Side";
            return shown;
        };
        for (const char* control : c.taps) {
            screen.tap(control);
            screen.run(1.2);
        }
        for (const std::string& expected : c.after_each_back) {
            ASSERT_FALSE(screen.host.quit_requested());
            screen.host.press_back();
            screen.run(1.2);
            EXPECT_EQ(screen.host.quit_requested() ? "quit" : what_shows(), expected);
        }
    }
}

// This layout has no MovePanelWithAnimation, so the operation has nothing to slide out and must
// still show the panel it was given.
TEST(PopupController, ModelOpenSilderWithoutASidePanelStillShowsItsPanel)
{
    Screen screen(panels_layout);
    screen.tap("SilderB");
    EXPECT_TRUE(screen.node("B").active());
}

// The side panel and its slide, with the controls of the layout.
const char* slide_layout = R"({
  "root": { "name": "Root", "controllers": ["PopupController"], "children": [
    { "name": "Side", "pos": [-750, 0], "size": [320, 915], "controllers": ["MovePanelWithAnimation"], "children": [
      { "name": "panel" } ] },
    { "name": "Funds", "active": false },
    { "kind": "button", "name": "In", "ops": ["MovePanelWithAnimation.MovePanel"] },
    { "kind": "button", "name": "Out", "ops": ["MovePanelWithAnimation.MovePanelBack"] },
    { "kind": "button", "name": "ToFunds", "ops": [{ "op": "PopupController.ModelOpenSilder", "node": "Funds" }] }
  ] }
})";

TEST(MovePanelWithAnimation, SlidesLinearlyAfterItsDelayAndLandsOnTheTarget)
{
    Screen screen(slide_layout);
    auto* slider = screen.host.find<MovePanelWithAnimation>();
    Node& panel = *slider->panel;
    // The slide begins where the panel stands, so this start sets the step: 600 units over 30
    // frames make 20 a frame, where -750 would make 25.
    panel.position = { -600, 0 };
    screen.tap("In");
    std::vector<float> xs;
    for (int i = 0; i < 90; ++i) {
        screen.frame();
        xs.push_back(panel.position.x);
    }
    // 29 frames of the 0.5 s delay, then the frame in which it ends shows the start; then 600 × (1/60) / 0.5 =
    // 20 units a frame, and the last frame lands exactly on the target.
    auto first_moved = std::find_if(xs.begin(), xs.end(), [](float x) { return x != -600; });
    EXPECT_EQ(first_moved - xs.begin(), 30);
    // Moving 20 units a frame from index 30, the panel arrives near index 59, so the 90 frames
    // recorded leave plenty to show that it then stays put.
    auto landed = std::find(xs.begin(), xs.end(), 0.0f);
    ASSERT_NE(landed, xs.end());
    // The loop ends before the step that lands, because that one is cut off at the target and may
    // be shorter than 20.
    for (auto it = first_moved; it < landed - 1; ++it)
        EXPECT_NEAR(*(it + 1) - *it, 20, 0.01) << "frame " << (it - xs.begin());
    EXPECT_TRUE(std::all_of(landed, xs.end(), [](float x) { return x == 0; }));
}

TEST(MovePanelWithAnimation, StartsFromWhereThePanelIsWhenTheDelayEnds)
{
    Screen screen(slide_layout);
    auto* slider = screen.host.find<MovePanelWithAnimation>();
    slider->animationDuration = 1;
    slider->panel->position = { -750, 0 };
    screen.tap("In");
    screen.run(0.25);
    // Moved while the delay still runs. Had the start been taken at the tap, the halfway point
    // would be (-375, 0) and not (-150, 50).
    slider->panel->position = { -300, 100 };
    // Half a second into the one-second slide that started at 0.5 s: halfway from there.
    screen.run(0.75);
    // The tolerances allow for one frame more or less: a frame moves x by 300 / 60 = 5 units and y
    // by 100 / 60, about 1.7.
    EXPECT_NEAR(slider->panel->position.x, -150, 6);
    EXPECT_NEAR(slider->panel->position.y, 50, 2);
}

TEST(MovePanelWithAnimation, EdgeCasesOfTheSlide)
{
    struct Case {
        const char* name;
        float duration;
        platform::Vec2 from;
        const char* control;
        platform::Vec2 after_delay; // one frame after the delay has passed
    };
    // A zero duration leaves no time to spread the way over, so those rows must land on the target
    // in the first frame after the delay. The middle row starts on its own target and must not
    // move at all.
    const Case cases[] = {
        { "no duration jumps to the target", 0, { -750, 0 }, "In", { 0, 0 } },
        { "already out stays out", 0.5f, { -750, 0 }, "Out", { -750, 0 } },
        { "y moves too", 0, { -750, 40 }, "In", { 0, 0 } },
    };
    for (const Case& c : cases) {
        Screen screen(slide_layout);
        auto* slider = screen.host.find<MovePanelWithAnimation>();
        slider->animationDuration = c.duration;
        slider->panel->position = c.from;
        screen.tap(c.control);
        // The 0.5 s delay lies between the two checks: 27 frames end at 0.45 s, and 6 more reach
        // 0.55 s.
        screen.run(0.45);
        EXPECT_EQ(slider->panel->position, c.from) << c.name << ": moved during the delay";
        screen.run(0.1);
        EXPECT_EQ(slider->panel->position, c.after_delay) << c.name;
    }
}

TEST(MovePanelWithAnimation, TwoSlidesRunSideBySideAndTheLaterEndWins)
{
    Screen screen(slide_layout);
    auto* slider = screen.host.find<MovePanelWithAnimation>();
    slider->panel->position = { -750, 0 };
    // The second tap does not cancel the first slide. In moves from 0.5 to 1.0 s and Out, tapped
    // at 0.3 s, from 0.8 to 1.3 s, so both write the position for a while. After 1.0 s Out alone
    // is left, and it brings the panel to -750.
    screen.tap("In");
    screen.run(0.3);
    screen.tap("Out");
    screen.run(2);
    EXPECT_EQ(slider->panel->position, (platform::Vec2 { -750, 0 }));
}

TEST(PopupController, ModelOpenSilderShowsAtOnceAndSlidesTheSidePanelOut)
{
    Screen screen(slide_layout);
    auto* slider = screen.host.find<MovePanelWithAnimation>();
    slider->panel->position = { 0, 0 };
    screen.tap("ToFunds");
    EXPECT_TRUE(screen.node("Funds").active());
    // Funds is visible within the tap itself, while the side panel is still waiting out its delay
    // and has not moved.
    EXPECT_EQ(slider->panel->position, (platform::Vec2 { 0, 0 }));
    screen.run(1.2);
    EXPECT_EQ(slider->panel->position, (platform::Vec2 { -750, 0 }));
}

// The argument is the text of a JSON array and is pasted in as it is, so its brackets and quotes
// must come with it.
std::string banner_layout(const std::string& pictures)
{
    return R"({ "root": { "controllers": ["ImageSlider"], "children": [
        { "kind": "image", "name": "displayImage" },
        { "kind": "button", "name": "Again", "ops": ["ImageSlider.UpdateImage"] } ] },
      "pictures": { "ImageSlider.images": )"
        + pictures + " } }";
}

TEST(ImageSlider, ShowsThePicturesInOrderEveryDelay)
{
    // Each row: the banner's pictures, and which is shown at the start and after each of four delays.
    struct Case {
        std::string pictures;
        std::vector<std::string> shown;
    };
    // A single picture simply follows itself. With three, the third delay wraps from blue back to
    // red and the fourth moves on to green.
    const Case cases[] = {
        { R"(["pictures/red.png"])", { "red", "red", "red", "red", "red" } },
        { R"(["pictures/red.png", "pictures/green.png", "pictures/blue.png"])",
            { "red", "green", "blue", "red", "green" } },
    };
    for (const Case& c : cases) {
        Screen screen(banner_layout(c.pictures));
        Node& image = screen.node("displayImage");
        std::vector<std::string> shown;
        auto name = [&] {
            std::string source = image.picture() ? image.picture()->source : "";
            // Cuts the source down to the bare name. In "pictures/red.png" the last slash is at 8
            // and the length is 16, so 16 - 8 - 5 = 3 characters are taken from position 9; the 5
            // stands for the slash and ".png". Without a picture the source is empty, rfind gives
            // npos, npos + 1 wraps to 0, and the result is empty as well.
            return source.substr(source.rfind('/') + 1, source.size() - source.rfind('/') - 5);
        };
        shown.push_back(name());
        for (int i = 0; i < 4; ++i) {
            screen.run(1.0);
            shown.push_back(name());
        }
        EXPECT_EQ(shown, c.shown) << c.pictures;
    }
}

TEST(ImageSlider, WithoutPicturesWarnsAndRunsNoBanner)
{
    Screen screen(R"({ "root": { "controllers": ["ImageSlider"], "children": [
        { "kind": "image", "name": "displayImage" },
        { "kind": "button", "name": "Again", "ops": ["ImageSlider.UpdateImage"] } ] } })");
    // Started as an operation too, it has nothing to cycle through.
    screen.tap("Again");
    screen.run(2);
    // One line comes from the banner's own start and one from the tapped operation. Two further
    // seconds add none, which shows that no cycle was left running.
    EXPECT_EQ(screen.log.texts(),
        (std::vector<std::string> {
            "No images assigned to the ImageSlider.", "No images assigned to the ImageSlider." }));
    EXPECT_EQ(screen.node("displayImage").picture(), nullptr);
}

TEST(NumericInputs, MobileNumberPadAndLockNmberMakeTheirFieldsIntegerOnly)
{
    Screen screen(R"({ "root": { "children": [
        { "name": "Pad", "controllers": ["MobileNumberPad"], "children": [
          { "name": "inputField", "children": [ { "kind": "input", "name": "One" }, { "kind": "input", "name": "Two" } ] } ] },
        { "name": "Lock", "controllers": ["LockNmber"], "children": [ { "kind": "input", "name": "inputField" } ] },
        { "kind": "input", "name": "Free" } ] } })");
    // In Pad, inputField is a container and the inputs below it are changed; in LockNmber it is
    // the input itself. Free lies outside both and shows that other inputs keep accepting any
    // text.
    EXPECT_TRUE(screen.node("One").integer_only);
    EXPECT_TRUE(screen.node("Two").integer_only);
    EXPECT_TRUE(screen.host.find<LockNmber>()->inputField->integer_only);
    EXPECT_FALSE(screen.node("Free").integer_only);
}

}
