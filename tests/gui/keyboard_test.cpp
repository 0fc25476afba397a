// The desktop's keyboard and pointer on the drawn GUI, under synthetic SDL input: Tab and Shift+Tab walk the shown
// controls in layout order and scroll the one they reach into view, Enter runs the focused button or the main
// action of the panel being filled in, the arrow and page keys scroll lists, inputs keep to their length, controls
// look hovered and pressed under the pointer, which turns to a hand over them, and lists that scroll show a thin
// bar whose thumb drags.
#include "tests/gui/GuiHarness.h"

#include "draw/Png.h"
#include "platform/ui/Controller.h"
#include "platform/ui/Picture.h"
#include "platform/ui/ScreenHost.h"
#include "service/Service.h"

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
    // How far the list of list_of_buttons() is scrolled: rows are 68 units apart from the list's top at 100.
    float scrolled() const
    {
        for (int i = 0; i < 20; ++i) {
            auto row = window->renderer().drawn_rect(*app->screen().root()->find("Row" + std::to_string(i)));
            if (row && row->h >= 59.5f)
                return 100 + 68.0f * static_cast<float>(i) - row->y;
        }
        return -1;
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

const std::uint8_t* pixel(const platform::Picture& picture, int x, int y)
{
    return &picture.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width)
                             + static_cast<std::size_t>(x))
        * 4];
}

int brightness(const platform::Picture& picture, int x, int y)
{
    const std::uint8_t* at = pixel(picture, x, y);
    return at[0] + at[1] + at[2];
}

// A list of 20 rows of 60 units in a view of 400 (1352 units of content), each row a button that notes its name.
std::string list_of_buttons()
{
    std::string rows;
    for (int i = 0; i < 20; ++i)
        rows += std::string(i ? ", " : "") + R"({ "kind": "button", "name": "Row)" + std::to_string(i)
            + R"(", "size": [0, 60], "background": "#151B2E", "ops": [{ "op": "KeyLog.Note", "text": "row" }] })";
    return R"({ "root": { "name": "Root", "controllers": ["KeyLog"], "background": "#0B1020", "children": [
        { "kind": "list", "name": "List", "pos": [16, 100], "size": [380, 400], "children": [ )"
        + rows + " ] } ] } }";
}

// The Lobby with nobody signed in and no service: its panels work on what is typed.
struct Lobby : gui_test::Harness {
    Lobby()
    {
        service::AppUrl = "http://127.0.0.1:9/";
        app->screen().load("Lobby");
        loop->run_for(0.5);
    }
    // Opens the number grid or digit entry of a game type, as a game menu entry does.
    void play(int game_type)
    {
        platform::OpArgument type;
        type.kind = platform::OpArgument::Kind::number;
        type.number = game_type;
        ASSERT_TRUE(app->screen().call("ManageBettingPanel", "getumber", type));
        loop->run_frames(3);
    }
    // The row of a number grid that shows the number.
    platform::Node& grid_row(const std::string& number)
    {
        for (auto& row : node("BetInputcontainer").children()) {
            if (row->text_labels().at(0)->text() == number)
                return *row;
        }
        ADD_FAILURE() << "no row " << number;
        return *node("BetInputcontainer").children().front();
    }
};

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

TEST(GuiKeyboard, TabReachesTheButtonsAndTogglesATapReachesAndEnterRunsTheFocusedOne)
{
    // Under: a button under a sheet drawn over it. Off: a button that cannot be used now.
    Screen screen(R"({ "root": { "name": "Root", "controllers": ["KeyLog"], "background": "#0B1020", "children": [ )"
        + input("Field", 100) + ", " + button("Go", 150, "go") + ", "
        + R"({ "kind": "toggle", "name": "Switch", "pos": [16, 200], "size": [380, 40] }, )"
        + button("Off", 250, "off", R"(, "interactable": false)") + ", " + button("Under", 300, "under") + ", "
        + R"({ "name": "Sheet", "pos": [0, 280], "size": [412, 80], "background": "#1C2440" }, )"
        + button("Last", 400, "last") + " ] } }");
    for (const char* expected : { "Field", "Go", "Switch", "Last", "Field" }) {
        screen.key(SDL_SCANCODE_TAB);
        EXPECT_EQ(screen.focused(), expected);
    }
    screen.key(SDL_SCANCODE_TAB, KMOD_LSHIFT);
    EXPECT_EQ(screen.focused(), "Last");
    screen.key(SDL_SCANCODE_TAB, KMOD_LSHIFT);
    screen.key(SDL_SCANCODE_TAB, KMOD_LSHIFT);
    EXPECT_EQ(screen.focused(), "Go");
    // The focused button shows the ring: its edge turns gold.
    SDL_Point go = screen.centre(screen.node("Go"));
    auto ringed = screen.shot("ringed");
    const std::uint8_t* edge = pixel(*ringed, 16, go.y);
    EXPECT_GT(edge[0], 200);
    EXPECT_GT(edge[1], 150);
    EXPECT_LT(edge[2], 100);
    screen.key(SDL_SCANCODE_RETURN);
    EXPECT_EQ(KeyLog::taps, std::vector<std::string> { "go" });
    screen.key(SDL_SCANCODE_TAB);
    screen.key(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(screen.node("Switch").on());
    // A click hands the focus back to the pointer.
    screen.click(screen.node("Field"));
    EXPECT_EQ(screen.focused(), "Field");
}

TEST(GuiKeyboard, TabScrollsTheNumberGridToTheRowItFocusesAndTheKeysFollow)
{
    Lobby lobby;
    lobby.play(3); // Single Pana: 120 rows, 127 to 900
    platform::Node& grid = lobby.node("BetInputcontainer");
    auto drawn_wholly = [&](const platform::Node& input) {
        auto rect = lobby.window->renderer().drawn_rect(input);
        auto view = lobby.window->renderer().drawn_rect(grid);
        return rect && view && rect->y >= view->y - 0.5f && rect->bottom() <= view->bottom() + 0.5f;
    };
    // Each row: the row clicked after the wheel scrolled the grid (the last wholly in view, or the first), and how
    // many Tabs (or Shift+Tabs) follow.
    struct Case {
        bool last_in_view;
        int tabs;
    };
    const Case cases[] = { { true, 3 }, { false, -3 } };
    for (const Case& c : cases) {
        lobby.push_motion(lobby.centre(grid));
        for (int i = 0; i < 12; ++i) {
            SDL_Event wheel {};
            wheel.type = SDL_MOUSEWHEEL;
            wheel.wheel.y = i < 6 ? 1 : -1; // to the top, then down
            SDL_PushEvent(&wheel);
            lobby.loop->run_frames(1);
        }
        std::vector<platform::Node*> inputs;
        for (auto& row : grid.children())
            inputs.push_back(row->find("BetAmount"));
        std::vector<std::size_t> in_view;
        for (std::size_t k = 0; k < inputs.size(); ++k) {
            if (drawn_wholly(*inputs[k]))
                in_view.push_back(k);
        }
        ASSERT_FALSE(in_view.empty());
        ASSERT_GT(in_view.front(), 3U) << "the wheel did not scroll the grid";
        std::size_t clicked = c.last_in_view ? in_view.back() : in_view.front();
        std::size_t reached = clicked + static_cast<std::size_t>(c.tabs);
        lobby.click(*inputs[clicked]);
        for (int i = 0; i < std::abs(c.tabs); ++i)
            lobby.push_key(SDL_SCANCODE_TAB, c.tabs > 0 ? KMOD_NONE : KMOD_LSHIFT);
        // Typed at once after the Tabs, as a quick hand does; each key waits for the focus to land.
        lobby.type("23");
        lobby.loop->run_frames(12);
        EXPECT_EQ(lobby.window->renderer().focused_node(), inputs[reached]);
        EXPECT_TRUE(drawn_wholly(*inputs[reached])) << "the focused row is out of view";
        for (std::size_t k = 0; k < inputs.size(); ++k)
            EXPECT_EQ(inputs[k]->text(), k == reached ? "23" : "") << "row " << k;
        inputs[reached]->set_text("");
    }
}

TEST(GuiKeyboard, ARebuiltGridLeavesTheFocusOnNoRowThePlayerDidNotChoose)
{
    // The grid is built again after a bet; its new rows may sit where the old ones were in memory, and none of
    // them was chosen, so what is typed next must not land in one of them (often a row out of view).
    Lobby lobby;
    for (std::size_t chosen : { 0, 3, 7, 8, 9 }) {
        lobby.play(3);
        platform::Node& grid = lobby.node("BetInputcontainer");
        lobby.click(*grid.children().at(chosen)->find("BetAmount"));
        lobby.type("5");
        ASSERT_EQ(grid.children().at(chosen)->find("BetAmount")->text(), "5");
        lobby.play(3);
        lobby.type("7");
        lobby.loop->run_frames(3);
        for (auto& row : grid.children())
            EXPECT_EQ(row->find("BetAmount")->text(), "") << "chosen " << chosen << ", row " << row->index();
        EXPECT_EQ(lobby.window->renderer().focused_node(), nullptr) << "chosen " << chosen;
    }
}

TEST(GuiKeyboard, EnterInEachLobbyFormRunsItsMainAction)
{
    Lobby lobby;
    // Each row: the sheet (or the game type whose panel opens), a text set beforehand, the field typed into, what is
    // typed, and the node shown afterwards with its text: the message the form's own action gives, or the list of
    // digit entry.
    struct Case {
        const char* sheet; // the panel the fields are in
        int game_type;
        const char* preset_field;
        const char* preset;
        const char* field;
        const char* typed;
        const char* shown;
        const char* text;
    };
    const Case cases[] = {
        { "PayoutPanel", 0, "", "", "BankHolderInput", "Asha", "ErrorText", "Account Number Empty !" },
        { "PayoutPanel", 0, "", "", "UPIIdInput", "asha@bank", "ErrorText", "UPI / holder Empty" },
        { "TransferPanel", 0, "", "", "TranstionInput", "60", "ErrorText", "your wallet not enough" },
        { "WithdrawPanel", 0, "", "", "WithdrawalAmount", "500", "ErrorText", "Please select UPI ya Bank option" },
        { "DepositPanel", 0, "", "", "AmountInputonline", "abc", "ErrorText", "Invalid amount entered." },
        { "DepositPanel", 0, "AmountInput", "500", "TranstionInput", "12345", "ErrorText", "invalid transaction id" },
        { "PasswordPanel", 0, "", "", "OldPasswrod", "ab", "ErrorText", "Old Password invalid " },
        { "PlayLimitsPanel", 0, "", "", "DailyLimitInput", "100", "ErrorText", "Play limits saved" },
        { "BettingNumberPanel", 1, "", "", "BetAmount", "10", "ErrorText", "user wallet not enough" },
        { "BettingAnkPanel", 7, "inputField", "1", "inputFieldPoint", "10", "EnterDigitActive", "" },
    };
    const char* sheets[] = { "PayoutPanel", "TransferPanel", "WithdrawPanel", "DepositPanel", "PasswordPanel",
        "PlayLimitsPanel", "BettingNumberPanel", "BettingAnkPanel", "ErrorPanel" };
    for (const Case& c : cases) {
        for (const char* sheet : sheets)
            lobby.node(sheet).set_active(false);
        if (c.game_type)
            lobby.play(c.game_type);
        else
            lobby.node(c.sheet).set_active(true);
        platform::Node& sheet = lobby.node(c.sheet);
        if (*c.preset_field)
            sheet.find(c.preset_field)->set_text(c.preset);
        lobby.loop->run_frames(2);
        lobby.click(*sheet.find(c.field));
        lobby.type(c.typed);
        lobby.push_key(SDL_SCANCODE_RETURN);
        lobby.loop->run_frames(3);
        EXPECT_TRUE(lobby.node(c.shown).shown()) << c.field;
        EXPECT_EQ(lobby.node(c.shown).text(), c.text) << c.field;
    }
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
    {
        // A form inside another (a card of a sheet): while its own main action waits for its reply, Enter in it
        // does not run the outer one.
        Screen screen(R"({ "root": { "name": "Root", "controllers": ["KeyLog"], "children": [
            { "name": "Sheet", "children": [ )"
            + button("SheetMain", 100, "sheet main", R"(, "main": true)") + R"(,
                { "name": "Card", "children": [ )"
            + input("CardField", 200) + ", " + button("CardMain", 250, "card main", R"(, "main": true)")
            + " ] } ] } ] } }");
        screen.click(screen.node("CardField"));
        screen.node("CardMain").set_busy(true);
        screen.key(SDL_SCANCODE_RETURN);
        EXPECT_TRUE(KeyLog::taps.empty()) << "ran " << KeyLog::taps.front();
        screen.node("CardMain").set_busy(false);
        screen.key(SDL_SCANCODE_RETURN);
        EXPECT_EQ(KeyLog::taps, std::vector<std::string> { "card main" });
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

TEST(GuiKeyboard, AKeyLetGoAsItWentDownStillActs)
{
    // A phone's keyboard, and a page that stands for one, send a key's press and release together.
    Screen screen(R"({ "root": { "name": "Root", "children": [ )" + input("Field", 100) + " ] } }");
    screen.click(screen.node("Field"));
    screen.type("123");
    screen.push_key(SDL_SCANCODE_BACKSPACE);
    screen.push_key(SDL_SCANCODE_BACKSPACE);
    screen.loop->run_frames(4);
    EXPECT_EQ(screen.node("Field").text(), "1");
}

// Records what the window tells the device's text entry.
class RecordedEntry final : public gui::TextEntry {
public:
    explicit RecordedEntry(std::vector<std::string>& told) : m_told(told) { }
    void edit(const gui::EditedField& field) override
    {
        const char* keypads[] = { "text", "digits", "decimal" };
        m_told.push_back(std::string("edit ") + keypads[static_cast<int>(field.keypad)]
            + (field.secret ? " secret" : "") + " \"" + field.text + "\" at "
            + std::to_string(static_cast<int>(field.place.y)));
    }
    void stop() override { m_told.push_back("stop"); }

private:
    std::vector<std::string>& m_told;
};

TEST(GuiKeyboard, TheTextEntryHearsWhichFieldIsEditedItsKeysAndItsText)
{
    struct Case {
        const char* extra;
        const char* keys; // how the entry is told of the field
    };
    const Case cases[] = {
        { "", "text" },
        { R"(, "integer_only": true)", "digits" },
        { R"(, "integer_only": true, "secret": true)", "digits secret" },
        { R"(, "decimal": true)", "decimal" },
        { R"(, "secret": true)", "text secret" },
    };
    for (const Case& c : cases) {
        Screen screen(R"({ "root": { "name": "Root", "controllers": ["KeyLog"], "children": [ )"
            + input("Field", 100, c.extra) + ", " + button("Elsewhere", 300, "elsewhere") + " ] } }");
        std::vector<std::string> told;
        screen.window->set_text_entry(std::make_unique<RecordedEntry>(told));
        screen.click(screen.node("Field"));
        screen.type("12");
        // Window coordinates, which the page's text element is placed in.
        const auto drawn = screen.window->renderer().drawn_rect(screen.node("Field"));
        ASSERT_TRUE(drawn);
        const std::string at = " at " + std::to_string(static_cast<int>(drawn->y / screen.window->pixels_per_point()));
        screen.click(screen.node("Elsewhere"));
        const std::string edit = std::string("edit ") + c.keys;
        const std::vector<std::string> expected = { edit + " \"\"" + at, edit + " \"12\"" + at, "stop" };
        EXPECT_EQ(told, expected) << c.extra;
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

TEST(GuiLists, TheArrowAndPageKeysScrollTheListInView)
{
    Screen screen(list_of_buttons());
    // Each row: the key, and how far the list is scrolled after it (a line is 60 units, a page nine tenths of the
    // list's 400; 952 is as far as it goes).
    struct Case {
        SDL_Scancode key;
        float scrolled;
    };
    const Case cases[] = { { SDL_SCANCODE_DOWN, 60 }, { SDL_SCANCODE_DOWN, 120 }, { SDL_SCANCODE_UP, 60 },
        { SDL_SCANCODE_PAGEDOWN, 420 }, { SDL_SCANCODE_PAGEDOWN, 780 }, { SDL_SCANCODE_PAGEDOWN, 952 },
        { SDL_SCANCODE_PAGEUP, 592 }, { SDL_SCANCODE_UP, 532 } };
    for (const Case& c : cases) {
        screen.key(c.key);
        EXPECT_NEAR(screen.scrolled(), c.scrolled, 0.5) << SDL_GetScancodeName(c.key);
    }
    EXPECT_TRUE(KeyLog::taps.empty());
}

TEST(GuiLists, TheScrollBarsThumbDragsTheList)
{
    Screen screen(list_of_buttons());
    auto list = *screen.window->renderer().drawn_rect(screen.node("List"));
    // The thumb is at the list's right edge, 118 of its 400 units long at the top; it travels 282 units.
    SDL_Point thumb { static_cast<int>(list.right()) - 4, static_cast<int>(list.y) + 50 };
    // Each row: where the pointer drags the thumb to, below where it took it, and how far the list is scrolled
    // then (952 is as far as it goes).
    struct Case {
        int to;
        float scrolled;
    };
    const Case cases[] = { { 141, 476 }, { 320, 952 }, { -50, 0 } };
    int at = 0;
    for (const Case& c : cases) {
        screen.drag({ thumb.x, thumb.y + at }, { thumb.x, thumb.y + c.to });
        EXPECT_NEAR(screen.scrolled(), c.scrolled, 4) << c.to;
        at = std::clamp(c.to, 0, 282);
    }
    // The rows under the thumb heard none of it.
    EXPECT_TRUE(KeyLog::taps.empty());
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
