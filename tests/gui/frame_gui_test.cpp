// The screen frame in the drawn window: the back key at the bottom of the stack asks before it ends the client,
// and taps never reach a control under the side panel while it is in or moving, nor the side panel once its entry
// has opened a sheet.
#include "tests/gui/GuiHarness.h"

#include "platform/ui/Controller.h"
#include "platform/ui/ScreenHost.h"

namespace {

using gui_test::TapLog;

TEST(GuiBackKey, AtTheBottomTheFirstEscapeSaysPressAgainAndTheSecondEnds)
{
    gui_test::Harness gui;
    gui.app->screen().load("Login");
    // Without a stored token the sign-in panel shows after the loading panel's three seconds.
    gui.loop->run_for(3.3);
    platform::Node& note = gui.node("QuitNote");
    EXPECT_FALSE(gui.window->renderer().drawn_rect(note));

    gui_test::Harness::push_key(SDL_SCANCODE_ESCAPE);
    gui.loop->run_frames(2);
    EXPECT_FALSE(gui.app->screen().quit_requested());
    EXPECT_TRUE(gui.window->renderer().drawn_rect(note)) << "the note is drawn";
    EXPECT_EQ(note.text(), "Press back again to quit");

    // Two seconds later the note has gone, and the next Escape asks again.
    gui.loop->run_for(2.2);
    EXPECT_FALSE(gui.window->renderer().drawn_rect(note));
    gui_test::Harness::push_key(SDL_SCANCODE_ESCAPE);
    gui.loop->run_frames(2);
    EXPECT_FALSE(gui.app->screen().quit_requested());
    gui_test::Harness::push_key(SDL_SCANCODE_ESCAPE);
    gui.loop->run_frames(1);
    EXPECT_TRUE(gui.app->screen().quit_requested());
}

std::string note(const std::string& what)
{
    return R"([{ "op": "TapLog.Note", "text": ")" + what + R"(" }])";
}

// A home with controls beside and under where the side panel comes, a sheet that one of its entries opens, and
// the side panel with an entry drawn where the sheet has a control.
std::string side_panel_screen()
{
    return R"({ "root": { "name": "Root", "controllers": ["PopupController", "TapLog"], "background": "#0B1020",
      "children": [
        { "name": "Home", "children": [
          { "kind": "button", "name": "Menu", "pos": [340, 16], "size": [56, 44], "background": "#7C3AED",
            "ops": ["MovePanelWithAnimation.MovePanel"] },
          { "kind": "button", "name": "HomeUnder", "pos": [16, 600], "size": [200, 60], "background": "#7C3AED",
            "ops": )"
        + note("home under") + R"( },
          { "kind": "button", "name": "HomeBeside", "pos": [340, 400], "size": [56, 60], "background": "#7C3AED",
            "ops": )"
        + note("home beside") + R"( } ] },
        { "name": "Sheet", "active": false, "background": "#1C2440", "children": [
          { "kind": "button", "name": "SheetControl", "pos": [16, 262], "size": [380, 48], "background": "#7C3AED",
            "ops": )"
        + note("sheet") + R"( } ] },
        { "name": "panel", "pos": [-750, 0], "size": [320, 915], "background": "#151B2E",
          "controllers": ["MovePanelWithAnimation"], "children": [
          { "kind": "button", "name": "ToSheet", "pos": [0, 166], "size": [320, 48],
            "ops": [{ "op": "PopupController.ModelOpenSilder", "node": "Sheet" }] },
          { "kind": "button", "name": "Link", "pos": [0, 262], "size": [320, 48], "ops": )"
        + note("link") + R"( },
          { "kind": "button", "name": "Close", "pos": [0, 768], "size": [320, 48],
            "ops": ["MovePanelWithAnimation.MovePanelBack"] } ] }
      ] } })";
}

TEST(GuiSidePanel, TapsReachOnlyItWhileItIsInOrMovingAndTheSheetItOpensAtOnce)
{
    // Each row: what is done first (the menu tap, then the seconds waited, then a tap in the side panel and the
    // seconds after it), the control aimed at, and the taps that result.
    struct Case {
        const char* name;
        double after_menu;
        const char* side_control; // tapped once the side panel is in, or null
        double after_side;
        const char* aim;
        std::vector<std::string> taps;
    };
    const Case cases[] = {
        { "waiting to slide in", 0.2, nullptr, 0, "HomeBeside", {} },
        { "sliding in, beside it", 0.85, nullptr, 0, "HomeBeside", {} },
        { "sliding in, where it goes", 0.85, nullptr, 0, "HomeUnder", {} },
        { "in, beside it", 1.2, nullptr, 0, "HomeBeside", {} },
        { "its entry opened a sheet", 1.2, "ToSheet", 0, "SheetControl", { "sheet" } },
        { "the sheet a while later", 1.2, "ToSheet", 0.6, "SheetControl", { "sheet" } },
        { "sliding out", 1.2, "Close", 0.7, "HomeBeside", {} },
        { "slid out", 1.2, "Close", 1.2, "HomeUnder", { "home under" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TapLog::taps.clear();
        gui_test::Harness gui;
        gui.app->screen().load_layout_text("Test", side_panel_screen());
        gui.loop->run_frames(2);
        gui.click(gui.node("Menu"));
        gui.loop->run_for(c.after_menu);
        if (c.side_control) {
            gui.click(gui.node(c.side_control));
            gui.loop->run_for(c.after_side);
        }
        if (c.side_control && c.side_control == std::string_view("ToSheet")) {
            EXPECT_FALSE(gui.window->renderer().drawn_rect(gui.node("panel"))) << "the side panel gave way";
        }
        gui.click(gui.node(c.aim));
        EXPECT_EQ(TapLog::taps, c.taps);
    }
}

TEST(GuiSidePanel, GivesWayToTheSheetAndSlidesInAgainFromWhereItsSlideLeftIt)
{
    gui_test::Harness gui;
    gui.app->screen().load_layout_text("Test", side_panel_screen());
    gui.loop->run_frames(2);
    platform::Node& panel = gui.node("panel");
    gui.click(gui.node("Menu"));
    gui.loop->run_for(1.2);
    gui.click(gui.node("ToSheet"));
    EXPECT_TRUE(gui.node("Sheet").shown());
    EXPECT_FALSE(panel.shown());
    // Its slide out still runs to the end, out of sight, and leaves it shown where the slide ends.
    gui.loop->run_for(1.2);
    EXPECT_TRUE(panel.shown());
    EXPECT_EQ(panel.position, (platform::Vec2 { -750, 0 }));
    gui.node("Sheet").set_active(false);
    gui.click(gui.node("Menu"));
    gui.loop->run_for(1.2);
    EXPECT_EQ(panel.position, (platform::Vec2 { 0, 0 }));
    EXPECT_TRUE(gui.window->renderer().drawn_rect(panel));
}

}
