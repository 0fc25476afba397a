// Wiring of a headless run.
#include "headless/Run.h"

#include "headless/Driver.h"
#include "headless/RecordingTransport.h"
#include "headless/Reporting.h"
#include "headless/VirtualFrames.h"
#include "platform/app/ClassValues.h"
#include "platform/log/Log.h"
#include "platform/sys/SystemServices.h"
#include "service/Service.h"

#include <fstream>
#include <iostream>

namespace headless {

int run(const Options& options, platform::PreferenceStore& store, platform::net::HttpTransport& transport)
{
    if (options.script == "-")
        return run_script(options, std::cin, std::cout, store, transport);
    std::ifstream file(options.script);
    if (!file) {
        std::cerr << "matka: cannot read script " << options.script << "\n";
        return 2;
    }
    return run_script(options, file, std::cout, store, transport);
}

int run_script(const Options& options, std::istream& script, std::ostream& output, platform::PreferenceStore& store,
               platform::net::HttpTransport& transport)
{
    platform::LocalTime start = platform::RealClock().local_now();
    if (!options.clock.empty()) {
        auto parsed = parse_clock_argument(options.clock);
        if (!parsed) {
            std::cerr << "matka: --clock expects \"YYYY-MM-DD HH:MM:SS\", got \"" << options.clock << "\"\n";
            return 2;
        }
        start = *parsed;
    }
    platform::VirtualClock clock(start);
    Output out(output, [&clock] { return clock.now(); });
    Secrets secrets(options.show_secrets);
    ReportingSystem system(out, secrets);
    RecordingTransport recording(transport, [&](const platform::net::HttpRequest& request) { report_request(out, secrets, request); });
    LogReporting log_reporting(out);

    int exit_code = 0;
    {
        platform::Application app(clock, options.assets_dir, store, recording, system);
        platform::ClassValues::instance().reset_all();
        service::AppUrl = options.app_url;
        service::AppUrl1 = options.site_url;
        app.screen().on_screen_loaded = [&](const std::string& name) { out.line("screen", { { "name", name } }); };
        VirtualFrames frames(app, clock, out);
        Driver driver(app, frames, out, secrets);
        try {
            app.screen().load("Login");
            driver.run(script);
        } catch (const std::exception& e) {
            out.error(e.what());
            exit_code = 1;
        }
    }
    return exit_code;
}

}
