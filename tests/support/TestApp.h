// A whole client for unit tests: an Application on a virtual clock, a preference store in a fresh temp directory,
// the scripted transport, recorded system services and the captured log.
//
//     test_support::TestApp t;                        // AppUrl "https://matka.test/api/", class values fresh
//     t.http.queue("validatetoken.php", test_support::ok(R"([{"status":1}])"));
//     t.store->set_string("Token", "tok-1");
//     t.load("Login");                                 // a screen of assets/, or:
//     t.load_layout("Probe", R"({"root": {...}})");    // a screen from layout text
//     t.advance(3.0);                                  // frames of 1/60 s until 3 virtual seconds passed
//     t.tap("LoginButton");  t.node("ErrorText").text();  t.logged("Network error: ...");
//
// Every frame advances the clock first and then runs Application::frame, which pumps the transport once, so a
// reply scripted with after_frames(1) resumes its routine in the next frame.
#pragma once

#include "platform/app/Application.h"
#include "platform/runtime/Clock.h"
#include "platform/store/PreferenceStore.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/Processes.h"
#include "tests/support/RecordedSystem.h"
#include "tests/support/ScriptedTransport.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace test_support {

// The client's own assets folder.
std::filesystem::path real_assets();
// The tests' own screens and pictures: the probe screens of Probe.h and the markets lobby of LobbyFixture.h.
std::filesystem::path test_assets();
// 2026-12-22 10:00:00 local time, the tests' usual start.
platform::LocalTime test_morning();
// The texts of a list row's text labels, label 0 first.
std::vector<std::string> labels_of(platform::Node& row);

class TestApp {
public:
    static constexpr double frame_seconds = 1.0 / 60.0;

    explicit TestApp(std::filesystem::path assets = real_assets(), platform::LocalTime start = test_morning());
    ~TestApp();
    TestApp(const TestApp&) = delete;
    TestApp& operator=(const TestApp&) = delete;

    void load(const std::string& screen);
    void load_layout(const std::string& screen, const std::string& layout_text);

    void frames(int count);
    // Frames until the given virtual seconds have passed (rounded to whole frames).
    void advance(double seconds);
    // Frames until the condition holds; false when it did not within max_frames.
    bool run_until(const std::function<bool()>& condition, int max_frames = 600);

    // The first node of that name, or the node at that "/"-joined path; throws when there is none.
    platform::Node& node(const std::string& name_or_path);
    // A tap as the player makes it; throws with the host's reason when the control cannot be tapped.
    void tap(const std::string& name_or_path);
    void tap(platform::Node& control);
    bool logged(const std::string& text) const;

    CapturedLog log;
    TempDir dir;
    std::unique_ptr<platform::PreferenceStore> store;
    platform::VirtualClock clock;
    ScriptedTransport http { &clock };
    RecordedSystem system;
    platform::Application app;
};

}
