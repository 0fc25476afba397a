// matka: reads the settings, opens the store, the log and the HTTP client, and hands them to a front end.
#include "app/Config.h"
#include "app/SettingsCheck.h"
#include "app/Tour.h"
#include "gui/Run.h"
#include "headless/Run.h"
#include "platform/log/Log.h"
#include "platform/net/Http.h"
#include "platform/store/PreferenceStore.h"
#include "platform/sys/InstanceLink.h"
#include "wallet/FundsLink.h"

#include <chrono>
#include <iostream>
#include <sys/stat.h>

// Sets things up in order of dependence and ends with the front end's own exit code. The store and
// the transport are owned here and lent to the front end by reference, so they must live until run
// returns.
int main(int argc, char** argv)
{
    int exit_code = 0;
    auto config = app::read_config(argc, argv, exit_code);
    // Also the way out after --help or --version, where exit_code carries success.
    if (!config)
        return exit_code;

    std::error_code ec;
    // The error_code form does not throw, which matters as this stands outside the try block; a
    // folder that already exists is no error.
    std::filesystem::create_directories(config->data_dir, ec);
    ::chmod(config->data_dir.c_str(), 0700);
    std::unique_ptr<platform::PreferenceStore> store;
    try {
        store = platform::PreferenceStore::open(config->data_dir / "prefs.sqlite3");
        platform::log::open_file(config->log_dir);
    } catch (const std::exception& e) {
        std::cerr << "matka: " << e.what() << "\n";
        return 1;
    }
    // Tested first, so headless keeps log lines off standard error even with --verbose.
    if (config->front_end == app::FrontEnd::headless)
        platform::log::set_stderr_lines(platform::log::StderrLines::none);
    else if (!config->verbose)
        platform::log::set_stderr_lines(platform::log::StderrLines::warnings);
    platform::log::info("matka " MATKA_VERSION " starts; its store is in " + config->data_dir.string());
    if (config->local_service)
        platform::log::info("No service is set: using the local service at " + config->app_url);
    // Problems do not stop the start: they are logged here, and the GUI options below receive the
    // same list.
    auto settings_problems = app::check_settings(*config);
    for (auto& problem : settings_problems)
        platform::log::warning("Setting: " + problem);

    // A global, so it has to be set before either front end runs.
    service::extras = config->extras;
    using Seconds = std::chrono::duration<double>;
    // Rounding up keeps a tiny limit alive: 0.0004 seconds would truncate to 0 ms, which is no
    // longer the limit asked for, but ceil makes it 1 ms.
    auto transport = platform::net::make_curl_transport(
        { config->ca_file, std::chrono::ceil<std::chrono::milliseconds>(Seconds(config->connect_timeout)),
            std::chrono::ceil<std::chrono::milliseconds>(Seconds(config->request_timeout)), config->max_reply_bytes });
    if (config->front_end == app::FrontEnd::headless) {
        headless::Options options { config->script, config->clock, config->show_secrets, config->assets_dir,
            config->app_url, config->site_url };
        return headless::run(options, *store, *transport);
    }
    gui::Options options;
    options.offscreen = config->front_end == app::FrontEnd::offscreen;
    options.script = config->script;
    options.show_secrets = config->show_secrets;
    options.assets_dir = config->assets_dir;
    options.screenshot_dir = config->screenshot_dir;
    options.quit_after = config->quit_after;
    options.app_url = config->app_url;
    options.site_url = config->site_url;
    options.settings_problems = settings_problems;
    options.app_link = config->app_link;
    options.link_socket = platform::instance_socket(config->data_dir);
    options.open_link
        = [](platform::Application& app, const std::string& link) { return wallet::open_app_link(app.screen(), link); };
    if (!config->tour.empty()) {
        // Captures config by reference, which holds because gui::run is called while config is
        // still in scope. The picture paths go to standard output, one per line.
        options.tour = [&config](driver::Driver& driver, platform::Application& app) {
            for (auto& picture : app::run_tour(driver, app, config->tour, config->screenshot_dir))
                std::cout << picture.string() << "\n";
        };
    }
    // Left unset without --window-size, so the GUI's own default applies.
    if (config->window_size)
        options.window_size = gui::WindowSize { config->window_size->width, config->window_size->height };
    return gui::run(options, *store, *transport);
}
