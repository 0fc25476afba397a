// Wiring of a headless run.
#include "headless/Run.h"

#include "headless/Driver.h"
#include "headless/RecordingTransport.h"
#include "headless/VirtualFrames.h"
#include "platform/app/ClassValues.h"
#include "platform/log/Log.h"
#include "platform/sys/SystemServices.h"
#include "service/Service.h"

#include <fstream>
#include <iostream>

namespace headless {

namespace {

// Links and the clipboard are reported, not acted on.
class ReportingSystem final : public platform::SystemServices {
public:
    ReportingSystem(Output& out, const Secrets& secrets)
        : m_out(out)
        , m_secrets(secrets)
    {
    }
    void open_url(const std::string& url) override { m_out.line("open", { { "url", m_secrets.mask_url(url) } }); }
    void set_clipboard(const std::string& text) override { m_out.line("clipboard", { { "text", text } }); }

private:
    Output& m_out;
    const Secrets& m_secrets;
};

const char* level_name(platform::log::Level level)
{
    switch (level) {
    case platform::log::Level::info: return "info";
    case platform::log::Level::warning: return "warning";
    case platform::log::Level::error: return "error";
    }
    return "info";
}

}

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
    RecordingTransport recording(transport, [&](const platform::net::HttpRequest& request) {
        out.line("request", { { "method", request.method == platform::net::Method::get ? "GET" : "POST" },
                                { "url", secrets.mask_url(request.url) }, { "form", secrets.form(request.url, request.form) } });
    });

    platform::log::set_stderr_enabled(false);
    platform::log::set_stdout_enabled(false);
    platform::log::set_line_observer([&](platform::log::Level level, std::string_view text) {
        out.line("log", { { "level", level_name(level) }, { "text", std::string(text) } });
    });
    platform::log::set_diagnostic_observer([&](std::string_view text) { out.line("stdout", { { "text", std::string(text) } }); });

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
    platform::log::set_line_observer({});
    platform::log::set_diagnostic_observer({});
    return exit_code;
}

}
