// Screens: layouts of every node kind, binding both ways, set-up order, taps, rows, and what ends with a screen.
#include "tests/platform/ui/ProbeApp.h"

#include "platform/ui/Layout.h"

#include <gmock/gmock.h>

using platform::NodeKind;
using platform_test::ProbeApp;
using probe::Probe;
using probe::ProbeRow;
using probe::ProbeTwin;
using testing::ElementsAre;

namespace {

// Notes its hooks and its end in the log under the name of its node.
class HookOrder : public platform::Controller {
public:
    // Binds no field and offers no operation, so a layout can put this kind on a node without
    // needing other nodes.
    static void describe(platform::Describe<HookOrder>&) { }
    // Reads the node's name while being destroyed, so a screen must end its controllers before it
    // frees their nodes.
    ~HookOrder() override { platform::log::info("ended " + node().name()); }
    void loaded() override { platform::log::info("loaded " + node().name()); }
    void set_up() override { platform::log::info("set up " + node().name()); }
};
MATKA_CONTROLLER(HookOrder);

// Starts each test with the "Probe" screen loaded at once, before a frame has run. The helpers
// look things up afresh on each call, so they follow rows that move or go.
class Screens : public ProbeApp {
protected:
    Screens() { screen().load("Probe"); }
    // Dereferences the result without a check, so it may be called only while a screen with a
    // Probe is loaded; after a switch to "ProbeOther" the lookup gives null.
    Probe& probe() { return *screen().find<Probe>(); }
    // The index is the row's present place in the list, not the id written in it; at() throws when
    // there is no such row.
    platform::Node& row(std::size_t index) { return *probe().Rows->children().at(index); }
};

TEST_F(Screens, LayoutGivesEveryNodeKindItsProperties)
{
    EXPECT_EQ(screen().screen_name(), "Probe");
    platform::Node& title = node("Title");
    EXPECT_EQ(title.kind(), NodeKind::label);
    EXPECT_EQ(title.text(), "<b>Probe</b>");
    EXPECT_EQ(title.color, (platform::Color { 1, 0.5f, 0, 1 }));
    EXPECT_EQ(title.position, (platform::Vec2 { 10, 20 }));
    EXPECT_EQ(node("Note").kind(), NodeKind::label_plain);
    EXPECT_TRUE(node("Entry").integer_only);
    EXPECT_TRUE(node("Secret").style.secret);
    EXPECT_TRUE(node("Go").interactable());
    // A button's caption is the text of its first child, not of the button node itself.
    EXPECT_EQ(node("Go").children().front()->text(), "Go");
    EXPECT_FALSE(node("Locked").interactable());
    EXPECT_EQ(node("Sound").kind(), NodeKind::toggle);
    EXPECT_FALSE(node("Sound").on());

    platform::Node& logo = node("Logo");
    EXPECT_EQ(logo.kind(), NodeKind::image);
    EXPECT_EQ(logo.rotation, 90);
    EXPECT_EQ(logo.anchor, (platform::Vec2 { 0.5f, 0.5f }));
    ASSERT_TRUE(logo.picture());
    EXPECT_EQ(logo.picture()->width, 2);
    // The picture is named by its place in the assets, the same on every machine.
    EXPECT_EQ(logo.picture()->source, "pictures/probe.png");

    EXPECT_EQ(node("Rows").kind(), NodeKind::list);
    EXPECT_EQ(node("RowTemplate").kind(), NodeKind::item_template);
    EXPECT_FALSE(node("RowId").shown()) << "a template's content is a prototype, never shown";
    EXPECT_FALSE(node("Hidden").active());
    // active() is the node's own flag, while shown() also depends on its ancestors: this button is
    // active, yet its inactive parent "Hidden" keeps it from being shown.
    EXPECT_TRUE(node("HiddenButton").active());
    EXPECT_FALSE(node("HiddenButton").shown());
}

TEST_F(Screens, ControllersAreBoundByName)
{
    Probe& p = probe();
    EXPECT_EQ(p.Title, &node("Title"));
    EXPECT_EQ(p.Logo, &node("Logo"));
    // A field may be left null without stopping the load, unlike the missing names that make a
    // screen fail to bind.
    EXPECT_EQ(p.Absent, nullptr);
    // The order matters: a list field holds its nodes in this sequence, so code that goes by index
    // relies on it.
    EXPECT_THAT(p.Tabs, ElementsAre(&node("TabNumber"), &node("TabText"), &node("TabNode")));
    ASSERT_TRUE(p.Badge);
    EXPECT_EQ(p.Badges.size(), 2u);
    EXPECT_THAT(node("Title").bound_fields, ElementsAre("Probe.Title"));
    EXPECT_THAT(node("TabText").bound_fields, ElementsAre("Probe.Tabs"));

    // A controller binds the nodes under its own node before those of the screen.
    ProbeTwin* twin = screen().find<ProbeTwin>();
    ASSERT_TRUE(twin);
    EXPECT_EQ(twin->Entry->parent(), &node("TwinPanel"));
    EXPECT_NE(twin->Entry, p.Entry);
}

TEST_F(Screens, FindGivesTheOneControllerOfAKindOnTheLoadedScreen)
{
    EXPECT_EQ(&screen().find<Probe>()->node(), screen().root());
    EXPECT_EQ(&screen().find<ProbeTwin>()->node(), &node("TwinPanel"));
    EXPECT_EQ(screen().find<ProbeRow>(), nullptr) << "a template's controllers exist only in its rows";
    EXPECT_EQ(screen().find<HookOrder>(), nullptr);
    EXPECT_EQ(screen().find("ProbeTwin"), screen().find<ProbeTwin>());
    // load() takes effect within the call, so the old screen's controller is already gone without
    // a frame in between.
    screen().load("ProbeOther");
    EXPECT_EQ(screen().find<Probe>(), nullptr);
}

TEST_F(Screens, TapsRunOperationsWithEachKindOfArgument)
{
    tap("TabNumber");
    tap("TabText");
    tap("TabNode");
    // The matcher ignores order and other log lines. The markup in the last text must come through
    // unchanged.
    EXPECT_THAT(log.texts(), testing::IsSupersetOf({ "Picked 7", "Said hello", "Shown plain <b>text</b>" }));
}

TEST_F(Screens, CallRunsAnOperationByNameWithTheArgumentItTakes)
{
    // The kind has to be set along with the value: it is what the call checks against the
    // operation, as the rows with a missing or wrong argument show.
    auto number = [](double value) {
        platform::OpArgument argument;
        argument.kind = platform::OpArgument::Kind::number;
        argument.number = value;
        return argument;
    };
    auto text = [](std::string value) {
        platform::OpArgument argument;
        argument.kind = platform::OpArgument::Kind::text;
        argument.text = std::move(value);
        return argument;
    };
    platform::OpArgument node_argument;
    node_argument.kind = platform::OpArgument::Kind::node;
    node_argument.node_path = "Note";
    struct Case {
        const char* kind;
        const char* operation;
        platform::OpArgument argument;
        const char* logged; // what the operation logs, or null when the call must not happen
    };
    // An empty argument suits GoLater, which takes none, but not Pick, which needs a number. No
    // row has been added here, so there is no ProbeRow to call either.
    const Case cases[] = {
        { "Probe", "GoLater", {}, "Go with " },
        { "Probe", "Pick", number(3), "Picked 3" },
        { "Probe", "Say", text("hi"), "Said hi" },
        { "Probe", "Pick", {}, nullptr },
        { "Probe", "Say", number(3), nullptr },
        // A node argument is found from a tapped control, which a call has not got.
        { "Probe", "Show", node_argument, nullptr },
        { "Probe", "NoSuchOp", {}, nullptr },
        { "ProbeRow", "Choose", {}, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + "." + c.operation);
        // Counted before the call, so that a refused call can be shown to have logged nothing at
        // all, not merely to have returned false.
        const std::size_t lines = log.texts().size();
        EXPECT_EQ(screen().call(c.kind, c.operation, c.argument), c.logged != nullptr);
        const auto texts = log.texts();
        if (c.logged)
            EXPECT_THAT(texts, testing::Contains(c.logged));
        else
            EXPECT_EQ(texts.size(), lines);
    }
}

TEST_F(Screens, TapsThatCannotHappenSayWhy)
{
    struct Case {
        const char* node;
        std::string error;
    };
    for (const Case& c : {
             Case { "Locked", "node \"Probe/Locked\" is not interactable" },
             Case { "HiddenButton", "node \"Probe/Hidden/HiddenButton\" is not shown" },
             Case { "Title", "node \"Probe/Title\" is not a control" },
         }) {
        // tap() gives an error text when the tap cannot happen and nothing when it went through;
        // "tapped" stands for the latter, so an unexpected success shows as a readable mismatch.
        EXPECT_EQ(screen().tap(node(c.node)).value_or("tapped"), c.error) << c.node;
    }
    EXPECT_FALSE(logged("Go with ")) << "no refused tap runs its operation";
}

TEST_F(Screens, InputsAndTogglesRunTheirHandlersOnChangeOnly)
{
    node("Entry").set_text("12");
    // Setting the same text again is no change, so the handler must not run a second time.
    node("Entry").set_text("12");
    tap("Sound");
    // The tap has already switched it on, so this call changes nothing; the next tap switches it
    // off. That leaves one "Sound on", one "Sound off" and the toggle off.
    node("Sound").set_on(true);
    tap("Sound");
    auto texts = log.texts();
    EXPECT_THAT(texts, testing::IsSupersetOf({ "Entry now 12", "Sound on", "Sound off" }));
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Entry now 12"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Sound on"), 1);
    EXPECT_FALSE(node("Sound").on());
}

TEST_F(Screens, BackKeyAndUpdatesReachTheControllers)
{
    screen().press_back();
    EXPECT_TRUE(logged("Probe heard back"));
    // Sixty frames make one second of the virtual clock. The tolerance allows for rounding when
    // sixty fractions of a second are added up.
    frames(60);
    EXPECT_NEAR(probe().updated_seconds, 1.0, 1e-9);
}

TEST_F(Screens, RowsAreCopiedFromTheTemplateWithTheirOwnControllers)
{
    tap("AddRowButton");
    tap("AddRowButton");
    ASSERT_EQ(probe().Rows->children().size(), 2u);
    EXPECT_EQ(row(1).path(), "Probe/Rows/#1");
    // The copy is a plain panel and not another item_template, whose content would never be shown.
    EXPECT_EQ(row(1).kind(), NodeKind::panel);
    EXPECT_TRUE(row(1).find("RowName")->shown());
    EXPECT_EQ(row(1).find("RowName")->text(), "row of Rows") << "set up with the row's own bindings";
    EXPECT_EQ(probe().RowTemplate->find("RowId")->text(), "?") << "the template stays as it was";
    // With several rows present, the lookup gives the controller of the first one.
    EXPECT_EQ(screen().find<ProbeRow>()->RowId, row(0).find("RowId"));

    // The row's control runs its row's controller, handed the row's own node.
    ASSERT_FALSE(screen().tap(*row(1).find("RowPick")));
    EXPECT_TRUE(logged("Chose row 1"));
}

TEST_F(Screens, RowsRemovedAtTheEndOfTheFrameTakeTheirControllersAlong)
{
    for (int i = 0; i < 3; ++i)
        tap("AddRowButton");
    std::size_t controllers = screen().controllers().size();
    // Keeps the node itself, not its place: removing the first row moves this one from #1 to #0,
    // but the pointer stays good.
    platform::Node* second = &row(1);
    ASSERT_FALSE(screen().tap(*row(0).find("RowRemove")));
    EXPECT_EQ(probe().Rows->children().size(), 3u) << "removal waits for the end of the frame";
    EXPECT_EQ(screen().find<ProbeRow>()->RowId, second->find("RowId")) << "a doomed controller is not found";
    frames(1);
    ASSERT_EQ(probe().Rows->children().size(), 2u);
    EXPECT_EQ(row(0).path(), "Probe/Rows/#0");
    // The path follows the row's place, while the id text was written when the row was made: the
    // former second row is now #0 and still reads 1.
    EXPECT_EQ(row(0).find("RowId")->text(), "1");

    // Unlike the row's own remove button, this call takes the row out at once, with no frame
    // needed.
    screen().remove_node(row(1));
    EXPECT_EQ(probe().Rows->children().size(), 1u);
    // One controller left with the row removed at the end of the frame and one with the row
    // removed directly.
    EXPECT_EQ(screen().controllers().size(), controllers - 2);
}

TEST_F(Screens, RowsRemovedAllAtOnceTakeTheirControllersAndLeaveTheOthers)
{
    for (int i = 0; i < 3; ++i)
        tap("AddRowButton");
    std::size_t controllers = screen().controllers().size();
    screen().remove_children(*probe().Rows);
    EXPECT_TRUE(probe().Rows->children().empty());
    EXPECT_EQ(screen().controllers().size(), controllers - 3);
    EXPECT_EQ(screen().find<ProbeRow>(), nullptr);

    tap("AddRowButton");
    ASSERT_EQ(probe().Rows->children().size(), 1u) << "the list and its screen's controller stay";
    EXPECT_EQ(row(0).path(), "Probe/Rows/#0");
    // Three rows came before this one, yet it reads 0, so the id is not a running count of rows
    // ever added.
    EXPECT_EQ(row(0).find("RowId")->text(), "0");
    EXPECT_EQ(screen().find<ProbeRow>()->RowId, row(0).find("RowId"));
}

TEST_F(Screens, DelayedCallsRunAfterTheirDelay)
{
    tap("LaterButton");
    // The delay is 120 frames, two seconds at sixty frames a second: one frame short the title is
    // unchanged, and the next frame runs the call.
    frames(119);
    EXPECT_EQ(node("Title").text(), "<b>Probe</b>");
    frames(1);
    EXPECT_EQ(node("Title").text(), "Later");
}

TEST_F(Screens, AnExceptionEndsOnlyItsRoutine)
{
    tap("StartWaitsButton");
    // Started after the waiting routines, so that its exception strikes while they are live.
    tap("FailButton");
    frames(30);
    EXPECT_TRUE(logged("Routine ended by an exception: probe failed on purpose"));
    EXPECT_EQ(log.lines.back().level, platform::log::Level::error);
    // The failed routine has left the count; the three that StartWaitsButton began are still
    // waiting.
    EXPECT_EQ(probe().scope().live_routines(), 3u);
    frames(1);
    // The routine that counts frames missed none: 30 frames up to here and one more, in spite of
    // the failure among them.
    EXPECT_EQ(probe().frames, 31);
    tap("TabNumber");
    EXPECT_TRUE(logged("Picked 7"));
}

// The two ways a screen is left: a switch asked for during a frame, and a load at once (the driver's `load`).
enum class Leave { switch_at_frame_end, load_at_once };

class LeavingAScreen : public Screens, public testing::WithParamInterface<Leave> {
protected:
    // Leaves for "ProbeOther" in the way the parameter names and returns once that screen is
    // loaded, so the tests need not know which way was taken.
    void leave()
    {
        if (GetParam() == Leave::load_at_once) {
            screen().load("ProbeOther");
            return;
        }
        tap("LeaveButton");
        EXPECT_EQ(screen().screen_name(), "Probe") << "the switch waits for the end of the frame";
        frames(1);
    }
};

TEST_P(LeavingAScreen, EndsEveryWaitingRoutineAndNoneResumes)
{
    tap("StartWaitsButton");
    // Adds a delayed call to the waiting routines, so leaving has to drop both kinds of pending
    // work.
    tap("LaterButton");
    frames(3);
    EXPECT_EQ(probe().frames, 3);
    ASSERT_EQ(http.in_flight(), 1u);
    leave();
    EXPECT_EQ(screen().screen_name(), "ProbeOther");
    // The counters are static and so can still be read after the Probe is gone. The ProbeApp
    // constructor resets them, which keeps one test's count out of the next.
    EXPECT_EQ(probe::Trace::routines_ended, 3);
    EXPECT_EQ(http.in_flight(), 0u) << "the pending request is cancelled";
    ASSERT_EQ(http.requests().size(), 1u);
    EXPECT_EQ(http.requests()[0].state, test_support::ScriptedTransport::State::cancelled);
    EXPECT_FALSE(app.scheduler().has_frame_waiters());
    EXPECT_FALSE(app.scheduler().next_due()) << "no timer or delayed call outlives its controller";
    // Runs well past the 120 frames of the delayed call, so a timer that had survived the switch
    // would have fired by now.
    frames(400);
    EXPECT_EQ(probe::Trace::resumed, 0);
    EXPECT_FALSE(logged("Later ran"));
}

INSTANTIATE_TEST_SUITE_P(Ways, LeavingAScreen, testing::Values(Leave::switch_at_frame_end, Leave::load_at_once),
    [](const testing::TestParamInfo<Leave>& info) {
        // Used as the end of the test's name, in which GoogleTest accepts only letters, digits and
        // underscores. Without this function the two ways would be named 0 and 1.
        return info.param == Leave::load_at_once ? "LoadAtOnce" : "SwitchAtFrameEnd";
    });

TEST_F(ProbeApp, SetUpRunsLoadedOnEveryControllerThenSetUpAndTheOldScreenEndsFirst)
{
    screen().load_layout_text("One", R"({"root": {"name": "A", "controllers": ["HookOrder"],
        "children": [{"name": "B", "controllers": ["HookOrder"]}]}})");
    // Loading the second screen ends the first, child before parent, and only then runs the new
    // screen's hooks.
    screen().load_layout_text("Two", R"({"root": {"name": "C", "controllers": ["HookOrder"]}})");
    // The whole log is compared. Both loaded() calls come before the first set_up(), so a set_up()
    // may count on the other controllers of its screen having been loaded. C has no "ended" line
    // because its screen is still up.
    EXPECT_THAT(log.texts(),
        ElementsAre("loaded A", "loaded B", "set up A", "set up B", "ended B", "ended A", "loaded C", "set up C"));
}

TEST_F(ProbeApp, AnAliasBindsAFieldToANodeOfAnotherName)
{
    screen().load_layout_text("Aliased", R"({
      "root": {"name": "Root", "controllers": ["ProbeTwin"], "children": [{"kind": "input", "name": "Field"}]},
      "aliases": {"ProbeTwin.Entry": "Field"}
    })");
    EXPECT_EQ(screen().find<ProbeTwin>()->Entry, &node("Field"));
    // The node records the controller's field name, not the alias target, so it can be traced back
    // to the code that uses it.
    EXPECT_THAT(node("Field").bound_fields, ElementsAre("ProbeTwin.Entry"));
}

TEST_F(ProbeApp, BindingErrorsListEveryMissingNameBothWays)
{
    // Only "Title" is supplied for the fields of Probe. The rest breaks the other direction: an
    // unknown controller kind, an unknown operation, a wrong argument, and an operation whose
    // controller is not on the screen, besides a list and an alias that point to missing nodes.
    const char* layout = R"({
      "root": {"name": "Broken", "controllers": ["Probe", "NoSuchKind"], "children": [
        {"kind": "label", "name": "Title"},
        {"kind": "button", "name": "Unknown", "ops": ["Probe.NoSuchOp"]},
        {"kind": "button", "name": "WrongArgument", "ops": [{"op": "Probe.Pick", "text": "seven"}]},
        {"kind": "button", "name": "Elsewhere", "ops": ["ProbeRow.Remove"]}
      ]},
      "lists": {"Probe.Tabs": ["Title", "NoSuchTab"]},
      "aliases": {"Probe.Note": "NoSuchNote"}
    })";
    try {
        screen().load_layout_text("Broken", layout);
        FAIL() << "a screen with unbound names loaded";
    } catch (const platform::LayoutError& e) {
        // The exact text makes the order part of the contract: fields first, then nodes. An alias
        // is reported by its target, "NoSuchNote", and a list only by the entries that fail, so
        // "Title" is not named under Tabs. Probe.Absent is not listed, as it may stay null.
        EXPECT_EQ(std::string(e.what()),
            "screen \"Broken\" has unbound names:\n"
            "  Probe.Note: no node named \"NoSuchNote\"\n"
            "  Probe.Entry: no node named \"Entry\"\n"
            "  Probe.Secret: no node named \"Secret\"\n"
            "  Probe.Go: no node named \"Go\"\n"
            "  Probe.Locked: no node named \"Locked\"\n"
            "  Probe.Sound: no node named \"Sound\"\n"
            "  Probe.Logo: no node named \"Logo\"\n"
            "  Probe.Rows: no node named \"Rows\"\n"
            "  Probe.RowTemplate: no node named \"RowTemplate\"\n"
            "  Probe.Hidden: no node named \"Hidden\"\n"
            "  Probe.Tabs: no node named \"NoSuchTab\"\n"
            "  Probe.Badge: no picture\n"
            "  Probe.Badges: no picture\n"
            "  node \"Broken\": no controller kind NoSuchKind\n"
            "  node \"Broken/Unknown\": no operation Probe.NoSuchOp\n"
            "  node \"Broken/WrongArgument\": Probe.Pick needs another kind of argument\n"
            "  node \"Broken/Elsewhere\": ProbeRow.Remove has no ProbeRow on the screen");
    }
    // A failed load leaves no half-built screen: neither nodes nor controllers remain.
    EXPECT_EQ(screen().root(), nullptr);
    EXPECT_TRUE(screen().controllers().empty());
    EXPECT_FALSE(logged("Probe loaded")) << "no hook runs on a screen that failed to bind";
}

TEST_F(ProbeApp, LayoutFaultsAreNamed)
{
    struct Case {
        const char* layout;
        const char* error_start;
    };
    // Each layout has one fault, and only the start of the message is compared, which leaves room
    // for details after it.
    for (const Case& c : {
             Case { "{", "layout is not JSON" },
             Case { R"({"root": {"kind": "slider"}})", "unknown node kind \"slider\"" },
             Case { R"({"root": {"kind": "image", "picture": "pictures/none.png"}})",
                 "cannot read picture \"pictures/none.png\"" },
             Case { R"({"root": {"pos": [1]}})", "expected [x, y], got [1]" },
             Case { R"({"root": {"color": "not a colour"}})", "bad colour \"not a colour\"" },
             Case { R"({"root": {"ops": ["NoDot"]}})", "operation \"NoDot\" is not Controller.Operation" },
             Case { R"({"root": {"include": "none.json"}})", "cannot read included layout \"none.json\"" },
         }) {
        try {
            platform::parse_layout(c.layout, test_support::test_assets());
            ADD_FAILURE() << c.layout << " was read";
        } catch (const platform::LayoutError& e) {
            EXPECT_THAT(e.what(), testing::StartsWith(c.error_start)) << c.layout;
        }
    }
    // A screen name without a layout raises the same error type as a faulty layout, so callers
    // need only one handler.
    EXPECT_THROW(screen().load("NoSuchScreen"), platform::LayoutError);
}

TEST(LayoutPictures, AScreenLoadedAgainSharesThePicturesStillHeld)
{
    const char* layout = R"({"root": {"kind": "image", "picture": "pictures/probe.png"}})";
    auto first = platform::parse_layout(layout, test_support::test_assets());
    // Parsed while the first layout still holds its picture; sharing depends on that overlap.
    auto second = platform::parse_layout(layout, test_support::test_assets());
    ASSERT_TRUE(first.root->picture());
    // Compares the pointers, so two equal but separate copies of the picture would fail.
    EXPECT_EQ(first.root->picture(), second.root->picture());
    // A weak pointer watches the picture without keeping it alive, so what it shows after both
    // roots are freed is not caused by the test itself.
    std::weak_ptr<const platform::Picture> held = first.root->picture();
    first.root.reset();
    second.root.reset();
    EXPECT_TRUE(held.expired()); // nothing keeps a picture once no screen shows it
}

}
