// The desktop's keyboard and pointer on the drawn GUI, under synthetic SDL input: Tab and Shift+Tab walk the shown
// inputs in layout order, Enter runs the main action of the panel being filled in, inputs keep to their length,
// controls look hovered and pressed under the pointer, which turns to a hand over them, and lists that scroll
// show a thin bar.
#include "tests/gui/GuiHarness.h"

#include "gui/Png.h"
#include "platform/ui/Controller.h"
#include "platform/ui/Picture.h"
#include "platform/ui/ScreenHost.h"

#include <cstdio>

namespace {

class KeyLog : public platform::Controller {
public:
    static inline std::vector<std::string> taps;
    static void describe(platform::Describe<KeyLog>& d) { d.op("Note", &KeyLog::Note); }
    void Note(std::string what) { taps.push_back(std::move(what)); }
};
MATKA_CONTROLLER(KeyLog);

struct Screen : gui_test::Harness {
    explicit Screen(const std::string& layout)
    {
        KeyLog::taps.clear();
        app->screen().load_layout_text("Test", layout);
        loop->run_frames(2);
    }
    void key(SDL_Scancode key, Uint16 modifiers = KMOD_NONE)
    {
        push_key(key, modifiers);
        loop->run_frames(2);
    }
    std::string focused() const
    {
        const platform::Node* node = window->renderer().focused_node();
        return node ? node->name() : "";
    }
    std::shared_ptr<const platform::Picture> shot(const std::string& name)
    {
        EXPECT_FALSE(loop->screenshot(name));
        return platform::load_picture_file(data.path() / "shots" / (name + ".png"));
    }
};

std::string input(const char* name, int y, const char* extra = "")
{
    return std::string(R"({ "kind": "input", "name": ")") + name + R"(", "pos": [16, )" + std::to_string(y)
        + R"(], "size": [380, 40])" + extra + " }";
}

std::string button(const char* name, int y, const char* note, const char* extra = "")
{
    return std::string(R"({ "kind": "button", "name": ")") + name + R"(", "pos": [16, )" + std::to_string(y)
        + R"(], "size": [380, 40], "background": "#7C3AED", "ops": [{ "op": "KeyLog.Note", "text": ")" + note
        + R"(" }])" + extra + " }";
}

int brightness(const platform::Picture& picture, int x, int y)
{
    auto at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) + static_cast<std::size_t>(x)) * 4;
    return picture.rgba[at] + picture.rgba[at + 1] + picture.rgba[at + 2];
}

TEST(GuiKeyboard, TabAndShiftTabWalkTheShownInputsInLayoutOrder)
{
    Screen screen(R"({ "root": { "name": "Root", "children": [ )" + input("A", 100) + ", "
        + R"({ "name": "Hidden", "active": false, "children": [ )" + input("B", 150) + " ] }, " + input("C", 200)
        + " ] } }");
    // Each row: the key, with or without Shift, and the input focused after it.
    struct Case {
        Uint16 modifiers;
        const char* focused;
    };
    const Case cases[]
        = { { KMOD_NONE, "A" }, { KMOD_NONE, "C" }, { KMOD_NONE, "A" }, { KMOD_LSHIFT, "C" }, { KMOD_LSHIFT, "A" } };
    for (const Case& c : cases) {
        screen.key(SDL_SCANCODE_TAB, c.modifiers);
        EXPECT_EQ(screen.focused(), c.focused);
    }
    // What is typed goes to the field Tab moved to.
    screen.type("12");
    EXPECT_EQ(screen.node("A").text(), "12");
    EXPECT_EQ(screen.node("C").text(), "");
}

TEST(GuiKeyboard, EnterRunsTheMainActionOfThePanelBeingFilledIn)
{
    std::string layout = R"({ "root": { "name": "Root", "controllers": ["KeyLog"], "children": [
        { "name": "First", "children": [ )"
        + input("FirstField", 100) + ", " + button("FirstOther", 150, "first other") + ", "
        + button("FirstMain", 200, "first main", R"(, "main": true)") + R"( ] },
        { "name": "Second", "children": [ )"
        + input("SecondField", 300) + ", "
        + button("SecondOff", 350, "second off", R"(, "main": true, "interactable": false)") + ", "
        + button("SecondMain", 400, "second main", R"(, "main": true)") + " ] } ] } }";
    {
        Screen screen(layout);
        // No field is being edited: the screen's first main action.
        screen.key(SDL_SCANCODE_RETURN);
        EXPECT_EQ(KeyLog::taps, std::vector<std::string> { "first main" });
    }
    {
        Screen screen(layout);
        screen.click(screen.node("SecondField"));
        screen.type("7");
        screen.key(SDL_SCANCODE_KP_ENTER);
        // A main action that cannot be used now is passed over; the field keeps its focus and text.
        EXPECT_EQ(KeyLog::taps, std::vector<std::string> { "second main" });
        EXPECT_EQ(screen.focused(), "SecondField");
        EXPECT_EQ(screen.node("SecondField").text(), "7");
    }
    {
        Screen screen(layout);
        screen.node("FirstMain").set_active(false);
        screen.click(screen.node("FirstField"));
        screen.key(SDL_SCANCODE_RETURN);
        EXPECT_TRUE(KeyLog::taps.empty()) << "ran " << KeyLog::taps.front();
    }
}

TEST(GuiKeyboard, InputsTakeNoMoreCharactersThanTheirLength)
{
    // Each row: the input's settings, what is typed, and the text it ends with.
    struct Case {
        const char* extra;
        const char* typed;
        const char* result;
    };
    const Case cases[] = {
        { R"(, "max_length": 10, "integer_only": true)", "987654321012", "9876543210" },
        { R"(, "max_length": 4, "secret": true)", "123456", "1234" },
        { R"(, "max_length": 3)", "\u00E9\u00E9 \u00E9", "\u00E9\u00E9 " },
        { "", "987654321012", "987654321012" },
    };
    for (const Case& c : cases) {
        Screen screen(R"({ "root": { "name": "Root", "children": [ )" + input("Field", 100, c.extra) + " ] } }");
        screen.click(screen.node("Field"));
        // All of it in one event, as an input method or a paste gives it.
        SDL_Event event {};
        event.type = SDL_TEXTINPUT;
        std::snprintf(event.text.text, sizeof event.text.text, "%s", c.typed);
        SDL_PushEvent(&event);
        screen.loop->run_frames(2);
        EXPECT_EQ(screen.node("Field").text(), c.result) << c.extra;
    }
}

TEST(GuiKeyboard, TheSignInFormIsFilledAndSentFromTheKeyboard)
{
    gui_test::Harness gui;
    gui.app->screen().load("Login");
    gui.loop->run_for(3.5);
    gui.click(gui.node("UsermobileLogin"));
    gui.type("987654321012");
    EXPECT_EQ(gui.node("UsermobileLogin").text(), "9876543210");
    gui.push_key(SDL_SCANCODE_TAB);
    gui.loop->run_frames(2);
    gui.type("ab");
    EXPECT_EQ(gui.node("PasswordLogin").text(), "ab");
    gui.push_key(SDL_SCANCODE_RETURN);
    gui.loop->run_frames(2);
    // Sign-in ran, and refused the short password.
    EXPECT_EQ(gui.node("MessageText").text(), "Password Invalid");
}

TEST(GuiPointer, ControlsLookHoveredAndPressedUnderAHand)
{
    Screen screen(R"({ "root": { "name": "Root", "controllers": ["KeyLog"], "background": "#0B1020", "children": [ )"
        + button("Go", 100, "go") + ", " + button("Off", 200, "off", R"(, "interactable": false)") + ", "
        + input("Field", 300) + " ] } }");
    SDL_Point go = screen.centre(screen.node("Go"));
    int plain = brightness(*screen.shot("plain"), go.x, go.y);
    // Each row: where the pointer is, the pointer it shows, and how the button looks against plain.
    struct Case {
        SDL_Point at;
        gui::PointerLook look;
        int button_change; // -1 darker, 0 the same, 1 lighter
    };
    const Case cases[] = {
        { go, gui::PointerLook::hand, 1 },
        { screen.centre(screen.node("Off")), gui::PointerLook::arrow, 0 },
        { screen.centre(screen.node("Field")), gui::PointerLook::text, 0 },
        { { 5, 5 }, gui::PointerLook::arrow, 0 },
    };
    for (const Case& c : cases) {
        gui_test::Harness::push_motion(c.at);
        screen.loop->run_frames(2);
        EXPECT_EQ(screen.window->renderer().pointer_look(), c.look) << c.at.x << "," << c.at.y;
        int now = brightness(*screen.shot("hover"), go.x, go.y);
        EXPECT_EQ((now > plain) - (now < plain), c.button_change) << c.at.x << "," << c.at.y;
    }
    gui_test::Harness::push_motion(go);
    gui_test::Harness::push_button(SDL_MOUSEBUTTONDOWN, go);
    screen.loop->run_frames(2);
    EXPECT_LT(brightness(*screen.shot("pressed"), go.x, go.y), plain);
}

TEST(GuiLists, ThoseThatScrollShowAThinBar)
{
    auto rows = [](int count) {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += std::string(i ? ", " : "") + R"({ "kind": "panel", "name": "Row)" + std::to_string(i)
                + R"(", "size": [0, 60] })";
        return out;
    };
    // Each row: how many rows the list holds, and whether a bar is drawn beside them.
    struct Case {
        int rows;
        bool bar;
    };
    for (const Case& c : { Case { 20, true }, Case { 3, false } }) {
        Screen screen(R"({ "root": { "name": "Root", "background": "#0B1020", "children": [
            { "kind": "list", "name": "List", "pos": [16, 100], "size": [380, 400], "children": [ )"
            + rows(c.rows) + " ] } ] } }");
        auto picture = screen.shot("list");
        // Near the list's right edge, in its top part where the bar starts.
        int brightest = 0;
        for (int x = 390; x < 396; ++x)
            brightest = std::max(brightest, brightness(*picture, x, 120));
        EXPECT_EQ(brightest > 200, c.bar) << c.rows << " rows, brightness " << brightest;
    }
}

}
