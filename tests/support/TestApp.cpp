// The in-process test client.
#include "tests/support/TestApp.h"

#include "platform/app/ClassValues.h"
#include "service/Extras.h"
#include "service/Service.h"

#include <cmath>
#include <stdexcept>

namespace test_support {

// Runs a whole client inside the test process, with time moved by hand. The constructor opens a
// preference store in the temp directory, builds the application on the virtual clock and then
// gives the process-wide state known values; the destructor resets the class values and extras.
// Time passes through frames(), which advance() and run_until() build on, and tapping by name goes
// through node() first. Failed lookups and refused taps surface as exceptions.
std::filesystem::path real_assets()
{
    return std::filesystem::path(MATKA_SOURCE_DIR) / "assets";
}

std::filesystem::path test_assets()
{
    return std::filesystem::path(MATKA_SOURCE_DIR) / "tests" / "support" / "assets";
}

platform::LocalTime test_morning()
{
    using namespace std::chrono;
    return local_days { year { 2026 } / December / 22 } + hours { 10 };
}

std::vector<std::string> labels_of(platform::Node& row)
{
    std::vector<std::string> texts;
    for (platform::Node* label : row.text_labels())
        texts.push_back(label->text());
    return texts;
}

TestApp::TestApp(std::filesystem::path assets, platform::LocalTime start)
    : store(platform::PreferenceStore::open(dir.path() / "prefs.sqlite3")), clock(start),
      app(clock, std::move(assets), *store, http, system)
{
    // Class values, service addresses and extras outlive a TestApp, so whatever an earlier test
    // left is replaced here, before a screen is loaded.
    platform::ClassValues::instance().reset_all();
    service::AppUrl = "https://matka.test/api/";
    service::AppUrl1 = "https://matka.test/";
    service::extras = {};
}

TestApp::~TestApp()
{
    platform::ClassValues::instance().reset_all();
    service::extras = {};
}

void TestApp::load(const std::string& screen)
{
    app.screen().load(screen);
}

void TestApp::load_layout(const std::string& screen, const std::string& layout_text)
{
    app.screen().load_layout_text(screen, layout_text);
}

void TestApp::frames(int count)
{
    // A screen that asked to quit ends the loop, so fewer frames than requested may run and the
    // clock stops with them.
    for (int i = 0; i < count && !app.screen().quit_requested(); ++i) {
        clock.advance(frame_seconds);
        app.frame(frame_seconds);
    }
}

void TestApp::advance(double seconds)
{
    // Rounding keeps floating-point error in the division from losing a frame: 1.1 s gives 66
    // frames.
    frames(static_cast<int>(std::llround(seconds / frame_seconds)));
}

bool TestApp::run_until(const std::function<bool()>& condition, int max_frames)
{
    // The condition is tested before each frame and once more after the last, so one that already
    // holds costs no frame.
    for (int i = 0; i < max_frames; ++i) {
        if (condition())
            return true;
        frames(1);
    }
    return condition();
}

platform::Node& TestApp::node(const std::string& name_or_path)
{
    platform::Node* root = app.screen().root();
    if (!root)
        throw std::runtime_error("no screen is loaded");
    platform::Node* found = root->find(name_or_path);
    if (!found && name_or_path.find('/') != std::string::npos) {
        // When find() has no match, the whole tree is searched for an equal full path.
        std::vector<platform::Node*> stack { root };
        while (!stack.empty() && !found) {
            platform::Node* next = stack.back();
            stack.pop_back();
            if (next->path() == name_or_path)
                found = next;
            for (auto& child : next->children())
                stack.push_back(child.get());
        }
    }
    if (!found)
        throw std::runtime_error("no node " + name_or_path + " on the screen " + app.screen().screen_name());
    return *found;
}

void TestApp::tap(const std::string& name_or_path)
{
    tap(node(name_or_path));
}

void TestApp::tap(platform::Node& control)
{
    if (auto error = app.screen().tap(control))
        throw std::runtime_error("cannot tap " + control.path() + ": " + *error);
}

bool TestApp::logged(const std::string& text) const
{
    return log.has(text);
}

}
