// Wiring of a headless run.
#include "headless/Run.h"

#include "driver/Client.h"
#include "driver/Driver.h"
#include "headless/VirtualFrames.h"

#include <fstream>
#include <iostream>

namespace headless {

// Takes the script from a file, or from standard input for "-", and passes it to run_script. That
// picks the start time, builds the clock, client, frames and driver on top of each other, starts
// the client and only then runs the script. The exit code is 2 for an unreadable script or clock
// text, 1 when an exception ends the run and 0 otherwise.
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
        auto parsed = driver::parse_clock_argument(options.clock);
        if (!parsed) {
            std::cerr << "matka: --clock expects \"YYYY-MM-DD HH:MM:SS\", got \"" << options.clock << "\"\n";
            return 2;
        }
        start = *parsed;
    }
    // The client's time callback and the frames hold references to this one clock, so it is
    // declared before them and destroyed after them.
    platform::VirtualClock clock(start);
    driver::Client client(
        { options.assets_dir, options.app_url, options.site_url, options.show_secrets }, clock, output,
        [&clock] { return clock.now(); }, store, transport, nullptr);
    VirtualFrames frames(client.app(), clock, client.out());
    driver::Driver driver = client.driver(frames);
    try {
        client.start();
        driver.run(script);
    } catch (const std::exception& e) {
        client.out().error(e.what());
        return 1;
    }
    return 0;
}

}
