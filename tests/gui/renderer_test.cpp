// The drawn GUI under synthetic SDL input: taps land on what is on top, lists scroll under a drag, inputs take
// what their kind allows, the back key walks the panel stack, idle frames are not drawn, screenshots stay in
// their folder.
#include "tests/gui/GuiHarness.h"

#include "platform/ui/Controller.h"
#include "platform/ui/Picture.h"
#include "platform/ui/ScreenHost.h"

#include <fstream>

namespace {

using gui_test::TapLog;

struct Screen : gui_test::Harness {
    explicit Screen(const std::string& layout)
    {
        TapLog::taps.clear();
        app->screen().load_layout_text("Test", layout);
        loop->run_frames(2);
    }
};

std::string note(const std::string& what)
{
    return R"([{ "op": "TapLog.Note", "text": ")" + what + R"(" }])";
}

TEST(GuiTaps, LandOnWhatIsDrawnOnTop)
{
    std::string layout
        = R"({ "root": { "name": "Root", "controllers": ["TapLog"], "background": "#0B1020", "children": [
        { "kind": "button", "name": "Under", "pos": [16, 100], "size": [380, 60], "background": "#7C3AED", "ops": )"
        + note("under") + R"( },
        { "kind": "button", "name": "Off", "pos": [16, 200], "size": [380, 60], "interactable": false, "background": "#7C3AED", "ops": )"
        + note("off") + R"( },
        { "kind": "panel", "name": "Card", "pos": [16, 300], "size": [380, 60], "background": "#151B2E" },
        { "kind": "button", "name": "UnderCard", "pos": [16, 300], "size": [380, 60], "ops": )"
        + note("under card") + R"( },
        { "kind": "panel", "name": "Cover", "pos": [16, 300], "size": [380, 60], "background": "#1C2440" },
        { "kind": "button", "name": "Dim", "active": false, "background": [0, 0, 0, 0.5], "ops": )"
        + note("dim") + R"( }
      ] } })";
    // Each row: whether the dim popup is shown, the node aimed at, and the taps that result.
    struct Case {
        bool dim;
        const char* aim;
        std::vector<std::string> taps;
    };
    const Case cases[] = {
        { false, "Under", { "under" } },
        { false, "Off", {} },
        { false, "UnderCard", {} }, // the card drawn after it covers it
        { true, "Under", { "dim" } },
    };
    for (const Case& c : cases) {
        Screen screen(layout);
        screen.node("Dim").set_active(c.dim);
        screen.loop->run_frames(1);
        screen.click(screen.node(c.aim));
        EXPECT_EQ(TapLog::taps, c.taps) << c.aim << (c.dim ? " under the dim" : "");
    }
}

TEST(GuiLists, ADragScrollsInsteadOfTapping)
{
    std::string rows;
    for (int i = 0; i < 20; ++i)
        rows += std::string(i ? "," : "") + R"({ "kind": "button", "name": "Row)" + std::to_string(i)
            + R"(", "size": [0, 60], "background": "#151B2E", "ops": )" + note("row " + std::to_string(i)) + " }";
    Screen screen(R"({ "root": { "name": "Root", "controllers": ["TapLog"], "children": [
        { "kind": "list", "name": "Rows", "pos": [16, 100], "size": [380, 500], "spacing": 8, "children": [ )"
        + rows + R"( ] } ] } })");
    auto before = screen.window->renderer().drawn_rect(screen.node("Row0"));
    ASSERT_TRUE(before);
    SDL_Point from = screen.centre(screen.node("Row5"));
    screen.drag(from, { from.x, from.y - 200 });
    EXPECT_TRUE(TapLog::taps.empty());
    auto row6 = screen.window->renderer().drawn_rect(screen.node("Row6"));
    ASSERT_TRUE(row6);
    // Row 6 started at 100 + 6 × 68 = 508 and moved up with the finger.
    EXPECT_NEAR(row6->y, 508 - 200, 12);
    screen.click(screen.node("Row6"));
    EXPECT_EQ(TapLog::taps, std::vector<std::string> { "row 6" });
}

TEST(GuiInputs, TakeWhatTheirKindAllows)
{
    // Each row: the input's kind, what is typed, and the text it ends with.
    struct Case {
        const char* extra;
        const char* typed;
        const char* result;
    };
    const Case cases[] = {
        { R"("integer_only": true)", "-12a.3-", "-123" },
        { R"("integer_only": true)", "98 76", "9876" },
        { R"("secret": true)", "pass word", "pass word" },
        { R"("placeholder": "Name")", "Ravi K", "Ravi K" },
    };
    for (const Case& c : cases) {
        Screen screen(std::string(R"({ "root": { "name": "Root", "children": [
            { "kind": "input", "name": "Field", "pos": [16, 100], "size": [380, 48], )")
            + c.extra + R"( } ] } })");
        screen.click(screen.node("Field"));
        screen.type(c.typed);
        EXPECT_EQ(screen.node("Field").text(), c.result) << c.extra;
    }
}

TEST(GuiInputs, ShowTextTheClientSetsWhileBeingEdited)
{
    Screen screen(R"({ "root": { "name": "Root", "children": [
        { "kind": "input", "name": "Field", "pos": [16, 100], "size": [380, 48] } ] } })");
    platform::Node& field = screen.node("Field");
    // A handler that keeps the field to four characters, as the client's own checks rewrite fields.
    platform::Subscription keep_short = field.on_text_changed.add([&field](const std::string& text) {
        if (text.size() > 4)
            field.set_text(text.substr(0, 4));
    });
    screen.click(field);
    screen.type("123");
    screen.type("456");
    EXPECT_EQ(field.text(), "1234");
    screen.type("7");
    EXPECT_EQ(field.text(), "1234");
}

TEST(GuiBackKey, EscapeWalksThePanelStackThenEnds)
{
    Screen screen(R"({ "root": { "name": "Root", "controllers": ["BackButtonHandler"], "children": [
        { "name": "Home", "children": [
          { "kind": "button", "name": "OpenA", "pos": [16, 100], "size": [380, 48], "background": "#7C3AED",
            "ops": [{ "op": "BackButtonHandler.OpenPanel", "node": "A" }] } ] },
        { "name": "A", "active": false } ] },
      "lists": { "BackButtonHandler.panels": ["Home", "A"] } })");
    screen.click(screen.node("OpenA"));
    ASSERT_TRUE(screen.node("A").active());
    gui_test::Harness::push_key(SDL_SCANCODE_ESCAPE);
    screen.loop->run_frames(1);
    EXPECT_FALSE(screen.node("A").active());
    EXPECT_TRUE(screen.node("Home").active());
    EXPECT_FALSE(screen.app->screen().quit_requested());
    // At the bottom of the stack the first Escape asks for a second one.
    gui_test::Harness::push_key(SDL_SCANCODE_ESCAPE);
    screen.loop->run_frames(1);
    EXPECT_FALSE(screen.app->screen().quit_requested());
    gui_test::Harness::push_key(SDL_SCANCODE_ESCAPE);
    screen.loop->run_frames(1);
    EXPECT_TRUE(screen.app->screen().quit_requested());
}

TEST(GuiIdle, NoFramesAreDrawnWhileNothingHappensAndEveryFrameOfASlideThatShowsIs)
{
    // Each row: where the panel starts, and how many of the slide's 30 or so frames change pixels: all of them from
    // just off the canvas's edge, and from far off only those after the panel comes into sight (from -320 on).
    struct Case {
        int start;
        long at_least;
        long at_most;
    };
    for (const Case& c : { Case { -300, 20, 45 }, Case { -750, 8, 19 } }) {
        Screen screen(R"({ "root": { "name": "Root", "children": [
            { "name": "panel", "pos": [)"
            + std::to_string(c.start) + R"(, 0], "size": [320, 915], "background": "#151B2E",
              "controllers": ["MovePanelWithAnimation"] },
            { "kind": "button", "name": "Menu", "pos": [16, 100], "size": [44, 44], "background": "#7C3AED",
              "ops": ["MovePanelWithAnimation.MovePanel"] } ] } })");
        screen.loop->run_for(0.2);
        long before = screen.loop->frames_drawn();
        screen.loop->run_for(0.5);
        EXPECT_EQ(screen.loop->frames_drawn(), before);

        screen.click(screen.node("Menu"));
        before = screen.loop->frames_drawn();
        // The slide's delay is a timer (one wake-up); its half second of motion is drawn frame by frame.
        screen.loop->run_for(1.3);
        EXPECT_EQ(screen.node("panel").position, (platform::Vec2 { 0, 0 }));
        long drawn = screen.loop->frames_drawn() - before;
        EXPECT_GE(drawn, c.at_least) << c.start;
        EXPECT_LE(drawn, c.at_most) << c.start;
    }
}

TEST(GuiIdle, APictureChangingUnderAnOpaquePanelDrawsNoFrame)
{
    auto picture = std::make_shared<platform::Picture>();
    picture->width = picture->height = 4;
    picture->rgba.assign(64, 200);
    auto other = std::make_shared<platform::Picture>(*picture);
    other->rgba.assign(64, 90);
    // At the canvas's own size and at one that puts the panel's edges between pixels.
    for (gui::WindowSize size : { gui::WindowSize { 412, 915 }, gui::WindowSize { 324, 720 } }) {
        gui_test::Harness screen(MATKA_SOURCE_DIR "/assets", size);
        screen.app->screen().load_layout_text(
            "Test", R"({ "root": { "name": "Root", "background": "#0B1020", "children": [
            { "kind": "image", "name": "Banner", "pos": [16, 100], "size": [380, 150] },
            { "name": "Panel", "pos": [0, 0], "size": [412, 915], "background": "#151B2E", "active": false } ] } })");
        platform::Node& banner = screen.node("Banner");
        // Each row: whether the panel is open over the banner, and whether a change of its picture draws a frame.
        for (bool covered : { false, true }) {
            screen.node("Panel").set_active(covered);
            banner.set_picture(picture);
            screen.loop->run_frames(2);
            long before = screen.loop->frames_drawn();
            banner.set_picture(other);
            screen.loop->run_frames(2);
            EXPECT_EQ(screen.loop->frames_drawn() > before, !covered)
                << size.width << "x" << size.height << (covered ? " covered" : " in sight");
        }
    }
}

TEST(GuiScreenshots, AreWrittenInsideTheirFolderOnly)
{
    Screen screen(R"({ "root": { "name": "Root", "background": "#0B1020" } })");
    // Each row: the name asked for, and whether a picture is written.
    struct Case {
        const char* name;
        bool written;
    };
    for (const Case& c : { Case { "login-1", true }, Case { "lobby_home.v2", true }, Case { "../escape", false },
             Case { "a/b", false }, Case { ".hidden", false }, Case { "", false } }) {
        auto failure = screen.loop->screenshot(c.name);
        EXPECT_EQ(!failure, c.written) << c.name;
    }
    std::ifstream png(screen.data.path() / "shots" / "login-1.png", std::ios::binary);
    char header[24] = {};
    png.read(header, sizeof header);
    auto be32 = [&](int at) {
        return (static_cast<unsigned char>(header[at]) << 24) | (static_cast<unsigned char>(header[at + 1]) << 16)
            | (static_cast<unsigned char>(header[at + 2]) << 8) | static_cast<unsigned char>(header[at + 3]);
    };
    EXPECT_EQ(std::string(header + 1, 3), "PNG");
    EXPECT_EQ(be32(16), 412u);
    EXPECT_EQ(be32(20), 915u);
    EXPECT_FALSE(std::filesystem::exists(screen.data.path() / "escape.png"));
}

}
