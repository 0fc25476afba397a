// The headless driver against the tests' own screens: scripts in, exact JSON lines out.
#include "headless/Run.h"
#include "headless/VirtualFrames.h"
#include "tests/support/DriverLines.h"
#include "tests/support/Probe.h"
#include "tests/support/Processes.h"
#include "tests/support/RecordedSystem.h"
#include "tests/support/ScriptedTransport.h"
#include "tests/support/TestApp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <sstream>

using nlohmann::json;
using testing::ElementsAre;

namespace {

// Runs the driver as `matka --headless` does, on the tests' assets, and keeps what it printed.
class Script : public testing::Test {
protected:
    // gtest builds a new fixture object for each test, so the trace, which is reached through a
    // static call and outlives the object, starts afresh here.
    Script() { probe::Trace::reset(); }

    // The store and the transport belong to the fixture, so a second call within one test sees the
    // preferences and scripted replies left by the first. The exit code goes into the member,
    // since the return value is the printed text.
    std::string run(const std::string& script, bool show_secrets = false)
    {
        auto file = dir.path() / "script.txt";
        // The stream is a temporary, destroyed at the end of this statement, so the script is
        // flushed and closed before the driver opens it.
        std::ofstream(file) << script;
        headless::Options options;
        options.script = file.string();
        options.clock = "2026-12-22 10:00:00";
        options.show_secrets = show_secrets;
        options.assets_dir = test_support::test_assets();
        options.app_url = "http://127.0.0.1:9/api/";
        options.site_url = "http://127.0.0.1:9/";
        std::ostringstream printed;
        // The driver writes to std::cout, so its buffer is swapped for the run. It has to be put
        // back before printed is destroyed, or std::cout would keep a pointer to a dead buffer.
        std::streambuf* standard_output = std::cout.rdbuf(printed.rdbuf());
        exit_code = headless::run(options, *store, http);
        std::cout.rdbuf(standard_output);
        return printed.str();
    }

    // The printed lines of one type, parsed.
    static std::vector<json> lines_of(const std::string& printed, const std::string& type)
    {
        test_support::DriverLines lines;
        lines.read(printed);
        return lines.lines_of(type);
    }
    // Meant for line types that carry a text, such as log and error: a line without that key
    // yields a null, and turning it into a string throws.
    static std::vector<std::string> texts_of(const std::string& printed, const std::string& type)
    {
        std::vector<std::string> texts;
        for (auto& line : lines_of(printed, type))
            texts.push_back(line["text"]);
        return texts;
    }

    // Has to stay above the store, whose initializer takes its path from this folder; members are
    // built in order of declaration.
    test_support::TempDir dir;
    std::unique_ptr<platform::PreferenceStore> store = platform::PreferenceStore::open(dir.path() / "prefs.sqlite3");
    // Waits sleep as a real transport's do, so the driver's limit on real time is what it is in a real run.
    test_support::ScriptedTransport http { nullptr, test_support::Waits::real_time };
    // Starts at a value other than the 0 the tests expect, so a run that never happened can't pass
    // for a good one.
    int exit_code = -1;
};

// The whole output is compared, so order, times and spacing count. Typing 4x2 gives two changes, 4
// and 42, because the entry refuses the x. Time stands at 0.0 until the wait, which is why "Done
// 42" carries 1.0. The last dump comes after quit and must print nothing.
TEST_F(Script, PrintsExactlyTheDocumentedLines)
{
    std::string printed = run(R"(# Loads the tests' screen, types, taps, waits and dumps.
load Probe
type @Probe.Entry 4x2
tap @Probe.Go
wait 1
dump @Probe.Title
tap @Probe.Locked
tap HiddenButton
tap Nowhere
type Entry 5
dump Logo
quit
dump Title
)");
    EXPECT_EQ(printed,
        R"({"t":0.0,"type":"screen","name":"Login"}
{"t":0.0,"type":"screen","name":"Probe"}
{"t":0.0,"type":"log","level":"info","text":"Probe loaded"}
{"t":0.0,"type":"log","level":"info","text":"Probe set up"}
{"t":0.0,"type":"log","level":"info","text":"Entry now 4"}
{"t":0.0,"type":"log","level":"info","text":"Entry now 42"}
{"t":0.0,"type":"log","level":"info","text":"Go with 42"}
{"t":1.0,"type":"log","level":"info","text":"Done 42"}
{"t":1.0,"type":"node","path":"Probe/Title","kind":"label","active":true,"shown":true,"text":"Done 42","color":[1.0,0.5,0.0,1.0],"pos":[10.0,20.0],"rot":0.0,"fields":["Probe.Title"]}
{"t":1.0,"type":"error","text":"tap: node \"Probe/Locked\" is not interactable"}
{"t":1.0,"type":"error","text":"tap: node \"Probe/Hidden/HiddenButton\" is not shown"}
{"t":1.0,"type":"error","text":"tap: no node \"Nowhere\""}
{"t":1.0,"type":"error","text":"type: \"Entry\" matches 2 nodes"}
{"t":1.0,"type":"node","path":"Probe/Logo","kind":"image","active":true,"shown":true,"color":[1.0,1.0,1.0,1.0],"pos":[-5.0,5.0],"rot":90.0,"image":"pictures/probe.png","fields":["Probe.Logo"]}
{"t":1.0,"type":"quit"}
)");
    // Four commands of the script failed, yet the run counts as a success: command errors are
    // reported as lines and leave the exit code alone.
    EXPECT_EQ(exit_code, 0);
}

// Two nodes are called Entry, so the bare name would be ambiguous. The script picks one by
// controller and field, or by its path. The empty text of Probe/Entry shows that the 7 went to the
// twin alone.
TEST_F(Script, AtFormAddressesTheNodeBoundToAControllerField)
{
    std::string printed = run(R"(load Probe
type @ProbeTwin.Entry 7
dump @ProbeTwin.Entry
dump @Probe.Entry
dump TwinPanel/Entry
dump @Probe.Nope
)");
    auto nodes = lines_of(printed, "node");
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0]["path"], "Probe/TwinPanel/Entry");
    EXPECT_EQ(nodes[0]["text"], "7");
    EXPECT_EQ(nodes[0]["fields"], json({ "ProbeTwin.Entry" }));
    EXPECT_EQ(nodes[1]["path"], "Probe/Entry");
    EXPECT_EQ(nodes[1]["text"], "");
    EXPECT_EQ(nodes[2]["path"], "Probe/TwinPanel/Entry");
    EXPECT_THAT(texts_of(printed, "error"), ElementsAre("dump: no node is bound to Probe.Nope"));
}

TEST_F(Script, TypingDeliversWholeCharactersNotBytes)
{
    // The rupee sign takes three bytes in UTF-8, so sending bytes would log broken text. The
    // second entry takes "-" and "7" but refuses the rupee sign and the trailing "-".
    std::string printed = run(R"(load Probe
type @ProbeTwin.Entry "₹5"
type @Probe.Entry "-₹7-"
)");
    EXPECT_THAT(texts_of(printed, "log"),
        testing::IsSupersetOf({ "Twin now ₹", "Twin now ₹5", "Entry now -", "Entry now -7" }));
    // Loading the screen logs two lines, and each of the two entries then logs two changes: 2 + 2
    // + 2 = 6. A refused character must add none.
    EXPECT_EQ(lines_of(printed, "log").size(), 6u) << "one change per character the input takes";
}

// Rows are addressed by their present place, counted from 0. Once Rows#0 is removed, the row that
// was #1 answers to #0 but keeps its own id, so the dump shows RowId "1" under Rows/#0.
TEST_F(Script, TapOpFindsTheControlInsideAListRow)
{
    std::string printed = run(R"(load Probe
tap-op Probe.AddRow
tap-op Probe.AddRow
tap-op ProbeRow.Choose in @Probe.Rows#1
tap-op ProbeRow.Choose in Rows#0
tap-op ProbeRow.Remove in Rows#0
frames 1
dump @Probe.Rows
tap-op ProbeRow.Choose in Rows#5
tap-op ProbeRow.Choose in Nowhere#0
tap-op Probe.Nothing
tap-op Probe.GoLater
tap-op Probe.AddRow beside Rows#0
)");
    // "Go with " ends in a space because the entry is empty when GoLater runs. The matcher ignores
    // order and further lines, such as those from loading.
    EXPECT_THAT(texts_of(printed, "log"), testing::IsSupersetOf({ "Chose row 1", "Chose row 0", "Go with " }));
    auto nodes = lines_of(printed, "node");
    std::vector<std::string> paths;
    for (auto& node : nodes)
        paths.push_back(node["path"]);
    // Dumping a list prints the list itself, then the remaining row, then that row's children in
    // layout order.
    EXPECT_THAT(paths,
        ElementsAre("Probe/Rows", "Probe/Rows/#0", "Probe/Rows/#0/RowId", "Probe/Rows/#0/RowName",
            "Probe/Rows/#0/RowPick", "Probe/Rows/#0/RowRemove"));
    EXPECT_EQ(nodes[1]["kind"], "panel");
    EXPECT_EQ(nodes[2]["text"], "1");
    EXPECT_EQ(nodes[2]["label"], 0);
    EXPECT_EQ(nodes[2]["fields"], json({ "ProbeRow.RowId" }));
    EXPECT_EQ(nodes[3]["text"], "row of Rows");
    EXPECT_EQ(nodes[3]["label"], 1);
    EXPECT_EQ(nodes[4]["ops"], json({ "ProbeRow.Choose" }));
    EXPECT_EQ(nodes[4]["interactable"], true);
    EXPECT_THAT(texts_of(printed, "error"),
        ElementsAre("tap-op: no row \"Rows#5\"", "tap-op: no row \"Nowhere#0\" (no node \"Nowhere\")",
            "tap-op: no shown control runs Probe.Nothing", "tap-op: expected \"in NODE#K\", got \"beside Rows#0\""));
}

// Token, password and OTP values print as <hidden:N> unless the run shows secrets.
TEST_F(Script, SecretsAreMaskedUnlessShown)
{
    // The quotes keep the space inside the password, giving 5 characters for <hidden:5>; tok123
    // has 6. The mobile number and the amount are there to show that ordinary values stay readable
    // in both cases.
    const char* script = R"(load Probe
set @Probe.Secret "pa ss"
set @Probe.Entry 98765
tap SendButton
wait 0.1
dump @Probe.Secret
pref-set Token string tok123
pref-set Amount int 250
prefs
tap OpenLinkButton
)";
    struct Case {
        bool show;
        std::string password, token;
    };
    // Both cases share one store. The second run sets the same two keys again, so the count of
    // preferences stays at 2.
    for (const Case& c : { Case { false, "<hidden:5>", "<hidden:6>" }, Case { true, "pa ss", "tok123" } }) {
        SCOPED_TRACE(c.show ? "shown" : "hidden");
        http.set_default_for_all(test_support::ok("ok"), test_support::after_waits(1));
        std::string printed = run(script, c.show);
        auto requests = lines_of(printed, "request");
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0]["method"], "POST");
        EXPECT_EQ(requests[0]["url"], "http://127.0.0.1:9/api/probe.php");
        // The form is a list of name and value pairs, not an object, so the order of the fields is
        // checked too. The literals join around the password into
        // [["mobile","98765"],["password","<hidden:5>"]].
        EXPECT_EQ(requests[0]["form"], json::parse(R"([["mobile","98765"],["password",")" + c.password + R"("]])"));
        EXPECT_EQ(lines_of(printed, "node").at(0)["text"], c.password);
        auto prefs = lines_of(printed, "pref");
        ASSERT_EQ(prefs.size(), 2u);
        // Amount is listed first although the script sets Token before it, so the output doesn't
        // follow the order of setting.
        EXPECT_EQ(prefs[0]["key"], "Amount");
        EXPECT_EQ(prefs[0]["kind"], "int");
        EXPECT_EQ(prefs[0]["value"], 250);
        EXPECT_EQ(prefs[1]["value"], c.token);
        EXPECT_THAT(lines_of(printed, "open"), ElementsAre(testing::_));
        // Masking also reaches into the address of an opened link: the token is replaced within
        // the query while the amount beside it stays.
        EXPECT_EQ(lines_of(printed, "open").at(0)["url"], "http://127.0.0.1:9/pay.php?amount=10&token=" + c.token);
    }
}

TEST_F(Script, RepliesTakeNoVirtualTime)
{
    // The reply comes after some real waiting; the clock stands still meanwhile.
    http.set_default_for_all(test_support::ok("ok"), test_support::after_waits(5));
    std::string printed = run(R"(load Probe
tap SendButton
wait 0.5
dump @Probe.Title
)");
    auto requests = lines_of(printed, "request");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["t"], 0.0);
    auto logs = lines_of(printed, "log");
    ASSERT_FALSE(logs.empty());
    EXPECT_EQ(logs.back()["text"], "Reply 200 ok");
    // The reply is logged at the time the request was sent, although five real waits lie between
    // them. The half second of the wait shows up afterwards, in the dump.
    EXPECT_EQ(logs.back()["t"], 0.0);
    EXPECT_EQ(lines_of(printed, "node").at(0)["t"], 0.5);
    // An error here would mean the driver had given up on the reply at its limit on real time.
    EXPECT_TRUE(texts_of(printed, "error").empty());
}

TEST_F(Script, EveryOtherCommandAndItsErrors)
{
    std::string printed = run(R"(load Probe
toggle @Probe.Sound on
toggle @Probe.Sound on
tap Sound
toggle @Probe.Sound sideways
toggle @Probe.Title on
back
clock 2026-12-23 08:00:00
clock tomorrow
wait soon
frames -1
frames 1.5
set @Probe.Title "x"
set @Probe.Entry "unterminated
pref-set Amount int lots
pref-set Amount int 2.5
pref-set Amount int 99999999999
screenshot now
load NoSuchScreen
jump
dump @Probe.Title
quit
)");
    EXPECT_THAT(texts_of(printed, "log"), testing::IsSupersetOf({ "Sound on", "Sound off", "Probe heard back" }));
    // One error for each bad command, in script order. The three pref-set values fail alike:
    // "lots" is no number, 2.5 is not whole, and 99999999999 is beyond a 32-bit int. The valid
    // clock command leaves no line here.
    EXPECT_THAT(texts_of(printed, "error"),
        ElementsAre("toggle: expected on or off", "toggle: node \"Probe/Title\" is not a shown toggle",
            "clock: expected YYYY-MM-DD HH:MM:SS, got \"tomorrow\"", "wait: expected a number, got \"soon\"",
            "frames: expected a number, got \"-1\"", "frames: expected a number, got \"1.5\"",
            "set: node \"Probe/Title\" is not a shown input", "set: bad text argument",
            "pref-set: expected KEY string|int|float VALUE", "pref-set: expected KEY string|int|float VALUE",
            "pref-set: expected KEY string|int|float VALUE", "screenshot: only offscreen runs take screenshots",
            "load: no layout for screen \"NoSuchScreen\" (NoSuchScreen.json)", "unknown command \"jump\""));
    EXPECT_EQ(lines_of(printed, "node").size(), 1u) << "the script goes on after every error";
    EXPECT_EQ(lines_of(printed, "quit").size(), 1u);
}

TEST_F(Script, ASwitchEndsTheOldScreensRoutines)
{
    std::string printed = run(R"(load Probe
tap-op Probe.Later
tap-op Probe.GoLater
tap-op Probe.Leave
frames 1
wait 3
)");
    auto screens = lines_of(printed, "screen");
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_EQ(screens[2]["name"], "ProbeOther");
    // The switch takes effect with the next frame, not at the tap: one frame of 1/60 s is 0.01667,
    // printed as 0.017.
    EXPECT_EQ(screens[2]["t"], 0.017);
    auto logs = texts_of(printed, "log");
    EXPECT_THAT(logs, testing::Not(testing::Contains("Later ran")));
    // Contains compares whole texts. With an empty entry the line to rule out is exactly "Done ",
    // with nothing after the space.
    EXPECT_THAT(logs, testing::Not(testing::Contains("Done ")));
}

TEST_F(Script, TheApplicationEndingItselfEndsTheScript)
{
    std::string printed = run(R"(load Probe
tap-op Probe.Quit
dump Title
)");
    // One quit line, even though the script has no quit command, and no node line, because the
    // dump after it must not run.
    auto last = lines_of(printed, "quit");
    ASSERT_EQ(last.size(), 1u);
    EXPECT_TRUE(lines_of(printed, "node").empty());
    EXPECT_EQ(exit_code, 0);
}

// The clock goes on without a reply that never comes, and says so once.
TEST(VirtualFrames, GiveUpOnAReplyAfterTheLimit)
{
    test_support::TempDir dir;
    auto store = platform::PreferenceStore::open(dir.path() / "prefs.sqlite3");
    test_support::ScriptedTransport http { nullptr, test_support::Waits::real_time };
    test_support::RecordedSystem system;
    platform::VirtualClock clock { platform::LocalTime {} };
    platform::Application app(clock, test_support::test_assets(), *store, http, system);
    std::ostringstream printed;
    // Output asks for the time through this function, so a line carries the virtual time at which
    // it is printed.
    driver::Output out(printed, [&] { return clock.now(); });
    headless::VirtualFrames frames(app, clock, out, std::chrono::milliseconds(30));

    // No reply is scripted for this request, so it stays in flight through both runs below.
    http.start({}, [](platform::net::HttpOutcome) {});
    frames.run_for(0.1);
    frames.run_for(0.1);
    // The error is stamped 0.0 because the 30 ms of real waiting are spent before virtual time
    // moves. The second run finds the same request still open and must not report it again.
    EXPECT_EQ(printed.str(),
        "{\"t\":0.0,\"type\":\"error\",\"text\":\"a request is still in flight after 0.03 s of real time; virtual "
        "time goes on\"}\n");
    // Both runs advance the clock in full, 0.1 + 0.1; the tolerance allows for rounding in the sum
    // of the frame steps.
    EXPECT_NEAR(clock.now(), 0.2, 1e-9);
}

}
