// Runs the client in-process through the headless driver, with canned service replies, and reads its output.
#pragma once

#include "headless/Run.h"
#include "platform/net/Http.h"
#include "platform/store/PreferenceStore.h"
#include "tests/support/DriverLines.h"
#include "tests/support/Processes.h"
#include "tests/support/ScriptedTransport.h"

#include <memory>
#include <string>

namespace test_support {

struct Session : DriverLines {
    test_support::TempDir dir;
    std::unique_ptr<platform::PreferenceStore> store = platform::PreferenceStore::open(dir.path() / "prefs.sqlite3");
    // Requests to an endpoint with nothing scripted fail at once: the driver's clock stands still while a request
    // is in flight, so one left waiting would stall the whole run.
    ScriptedTransport service;

    Session();

    // Runs the script from a fresh "Login" screen; the output lines are appended to `lines`.
    void run(const std::string& script);
};

}
