// The in-process driver session of the tests.
#include "tests/support/DriverSession.h"

#include <sstream>

namespace test_support {

// Feeds scripts to the driver inside the test process; the store and the scripted transport belong
// to the session, so a later run() finds the preferences an earlier one left.
Session::Session()
{
    service.set_default_for_all(no_connection("no reply scripted"));
}

void Session::run(const std::string& script)
{
    headless::Options options;
    options.clock = "2026-12-22 10:00:00";
    options.show_secrets = true;
    options.assets_dir = std::filesystem::path(MATKA_SOURCE_DIR) / "assets";
    options.app_url = "https://service.test/api/";
    options.site_url = "https://service.test/";
    // The added quit ends a script that has none of its own.
    std::istringstream in(script + "\nquit\n");
    std::ostringstream out;
    headless::run_script(options, in, out, *store, service);
    read(out.str());
}

}
