// A running client on a virtual clock whose screens come from the tests' own assets, with a fake network.
#pragma once

#include "platform/app/Application.h"
#include "platform/store/PreferenceStore.h"
#include "platform/sys/SystemServices.h"
#include "tests/headless/FakeTransport.h"
#include "tests/headless/Probe.h"
#include "tests/platform/runtime/CapturedLog.h"
#include "tests/support/Processes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform_test {

inline std::filesystem::path probe_assets() { return std::filesystem::path(MATKA_SOURCE_DIR) / "tests" / "headless" / "assets"; }

class RecordingSystem final : public platform::SystemServices {
public:
    void open_url(const std::string& url) override { opened.push_back(url); }
    void set_clipboard(const std::string& text) override { clipboard = text; }
    std::vector<std::string> opened;
    std::string clipboard;
};

class ProbeApp : public testing::Test {
protected:
    static constexpr double frame_seconds = 1.0 / 60.0;

    ProbeApp() { probe::Trace::reset(); }

    platform::ScreenHost& screen() { return app.screen(); }
    platform::Node& node(const std::string& name)
    {
        platform::Node* found = screen().root()->find(name);
        if (!found)
            throw std::runtime_error("no node " + name + " on the screen");
        return *found;
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            clock.advance(frame_seconds);
            app.frame(frame_seconds);
        }
    }
    void tap(const std::string& name)
    {
        auto error = screen().tap(node(name));
        ASSERT_FALSE(error) << *error;
    }
    bool logged(const std::string& text) const
    {
        auto texts = log.texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    CapturedLog log;
    test_support::TempDir dir;
    std::unique_ptr<platform::PreferenceStore> store = platform::PreferenceStore::open(dir.path() / "prefs.sqlite3");
    FakeTransport http;
    RecordingSystem system;
    platform::VirtualClock clock { platform::LocalTime {} };
    platform::Application app { clock, probe_assets(), *store, http, system };
};

}
