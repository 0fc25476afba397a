// Runs the client in-process through the headless driver, with canned service replies, and reads its output.
#pragma once

#include "headless/Run.h"
#include "platform/net/Http.h"
#include "platform/store/PreferenceStore.h"
#include "tests/support/Processes.h"
#include "tests/support/ScriptedTransport.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace test_support {

struct Session {
    test_support::TempDir dir;
    std::unique_ptr<platform::PreferenceStore> store = platform::PreferenceStore::open(dir.path() / "prefs.sqlite3");
    // Requests to an endpoint with nothing scripted fail at once: the driver's clock stands still while a request
    // is in flight, so one left waiting would stall the whole run.
    ScriptedTransport service;

    Session();
    std::vector<nlohmann::json> lines;

    // Runs the script from a fresh "Login" screen; the output lines are appended to `lines`.
    void run(const std::string& script);
    std::vector<nlohmann::json> of(const std::string& type) const;
    // The texts of every `dump` of the node whose path ends so, in order.
    std::vector<std::string> texts_of(const std::string& path_end) const;
    // Every `dump` line of the node whose path ends so, in order.
    std::vector<nlohmann::json> dumps_of(const std::string& path_end) const;
    bool reached(const std::string& screen) const;
    // Whether a log line of that level (any level when empty) was written, with exactly that text (any when empty).
    bool logged(const std::string& level, const std::string& text = "") const;
};

}
