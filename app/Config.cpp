// Reading the client's settings.
#include "app/Config.h"

#include "platform/sys/InstanceLink.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

namespace app {

// The XDG variable wins when it is set and not empty: XDG_CONFIG_HOME=/x gives /x/matka, where
// HOME=/home/u alone gives /home/u/.config/matka. Without a usable HOME the path starts at ".", so
// it depends on the working directory.
static std::filesystem::path home_subdir(const char* xdg_variable, const char* fallback)
{
    if (const char* xdg = std::getenv(xdg_variable); xdg && *xdg)
        return std::filesystem::path(xdg) / "matka";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / fallback / "matka";
}

// Unset and empty variables both come back as "", so callers treat an empty variable as not given
// and go on to the settings file. The null test is needed because a std::string must not be built
// from a null pointer.
static std::string from_env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The assets folder: next to the program when installed or built, else the source tree's.
static std::filesystem::path find_assets(const char* argv0)
{
    // The error_code overloads keep a failed lookup from throwing; without the program's own path,
    // only the last two candidates are tried.
    std::error_code ec;
    auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    std::vector<std::filesystem::path> candidates;
    // For /usr/bin/matka these are /usr/bin/assets, /usr/assets and /usr/share/matka/assets. The
    // first match wins, so the order of the pushes is the order of preference.
    if (!ec) {
        candidates.push_back(exe.parent_path() / "assets");
        candidates.push_back(exe.parent_path().parent_path() / "assets");
        candidates.push_back(exe.parent_path().parent_path() / "share" / "matka" / "assets");
    }
    candidates.push_back(std::filesystem::path(argv0).parent_path() / ".." / "assets");
    candidates.push_back("assets");
    for (auto& candidate : candidates) {
        // The screens subfolder is what marks a candidate as the client's assets; a folder merely
        // called assets is passed over.
        if (std::filesystem::exists(candidate / "screens", ec))
            return candidate;
    }
    // With no match a relative path is still returned, so the caller gets no sign here that the
    // search failed.
    return "assets";
}

// In seconds, one day. The flags' range checks and pick_seconds share it, but the error text
// spells out 86400 and must be changed with it.
constexpr double longest_time_limit = 86400;
constexpr std::uint64_t largest_reply_limit = 1024 * 1024 * 1024;

// "WxH" in window coordinates, each side from 100 to 16384.
static std::optional<WindowSize> parse_window_size(const std::string& text)
{
    unsigned width = 0, height = 0;
    char x = 0, rest = 0;
    // The fourth conversion is there to catch trailing text: "412x915" converts three items and
    // passes, "412x915a" converts four and "412x" two, and both are refused. The width of 5 keeps
    // the digits read within what an unsigned holds.
    if (std::sscanf(text.c_str(), "%5u%c%5u%c", &width, &x, &height, &rest) != 3 || (x != 'x' && x != 'X'))
        return std::nullopt;
    if (width < 100 || height < 100 || width > 16384 || height > 16384)
        return std::nullopt;
    return WindowSize { static_cast<int>(width), static_cast<int>(height) };
}

// Only prints and sets the code; the caller must still return nullopt itself.
static void usage_error(const CLI::App& cli, const std::string& message, int& exit_code)
{
    std::cerr << "matka: " << message << "\n" << cli.help();
    exit_code = 2;
}

// Works in a fixed order: parse the flags, refuse combinations that clash, fill the gaps from the
// environment and then the settings file, and settle the folders last. exit_code is written only
// on the paths that return nullopt.
std::optional<Config> read_config(int argc, char** argv, int& exit_code)
{
    Config config;
    CLI::App cli { "matka: the client of a number-betting service" };
    bool headless = false;
    bool offscreen = false;
    std::string data_dir;
    std::string assets_dir;
    std::string screenshot_dir;
    // A negative number stands for "not given", since 0 is a real value that asks the run to end
    // at once.
    double quit_after = -1;
    cli.add_flag("--headless", headless, "Run a script with no window, on a virtual clock; print JSON lines");
    cli.add_flag("--offscreen", offscreen, "Draw into memory (no display needed); scripts run on the real clock");
    cli.add_option("--script", config.script, "Script of driver commands (- for standard input)");
    cli.add_option("--app-url", config.app_url, "The service's API root (AppUrl), ending with /api/");
    cli.add_option("--site-url", config.site_url, "The service's site root (AppUrl1), ending with /");
    cli.add_option("--ca-file", config.ca_file, "CA certificates to trust for the service (PEM)");
    // Optional, so that a missing flag can be told from one that repeats the default; the defaults
    // themselves stay in Config until value_or below.
    std::optional<double> connect_timeout;
    std::optional<double> request_timeout;
    // This check covers the flag alone. Values from the environment or the settings file pass
    // through pick_seconds instead.
    cli.add_option("--connect-timeout", connect_timeout, "Seconds a request may take to reach the service (10)")
        ->check(CLI::Range(0.001, longest_time_limit));
    cli.add_option("--request-timeout", request_timeout, "Seconds a whole request may take (30)")
        ->check(CLI::Range(0.001, longest_time_limit));
    std::optional<std::uint64_t> max_reply_bytes;
    cli.add_option("--max-reply-bytes", max_reply_bytes, "Bytes of a reply read at most (4194304)")
        ->check(CLI::Range(std::uint64_t { 1 }, largest_reply_limit));
    cli.add_option("--data-dir", data_dir, "Where the preference store and the log live");
    cli.add_option("--assets-dir", assets_dir, "Layouts, pictures and fonts");
    cli.add_option("--clock", config.clock, "Local date-time at start, \"YYYY-MM-DD HH:MM:SS\" (headless)");
    cli.add_flag("--show-secrets", config.show_secrets, "Print token, password and OTP values instead of <hidden:N>");
    cli.add_option("--screenshot-dir", screenshot_dir, "Where `screenshot NAME` writes NAME.png (offscreen)");
    cli.add_option("--quit-after", quit_after, "End a GUI or offscreen run after this many seconds");
    cli.add_option("--tour", config.tour, "Offscreen: run the built-in tour signing in as \"MOBILE PASSWORD\"");
    std::string window_size;
    cli.add_option("--window-size", window_size, "Window (or offscreen picture) size WxH, e.g. 412x915");
    cli.add_flag("--verbose", config.verbose, "Info lines on standard error too (they hold reply texts)");
    cli.add_option("link", config.app_link, "A matka:// address to open, as the payment page's \"Back to the app\"");
    cli.set_version_flag("--version", "matka " MATKA_VERSION);
    // CLI11 derives its help and version exceptions from ParseError, so they must be caught first,
    // or asking for help would end as a usage error with code 2. For those two, cli.exit prints
    // the text and gives the code.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        exit_code = cli.exit(e);
        return std::nullopt;
    } catch (const CLI::CallForVersion& e) {
        exit_code = cli.exit(e);
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        usage_error(cli, e.what(), exit_code);
        return std::nullopt;
    }
    if (!config.app_link.empty() && (headless || offscreen || !platform::is_app_link(config.app_link))) {
        usage_error(cli, "a matka:// address is opened in the window only, got \"" + config.app_link + "\"", exit_code);
        return std::nullopt;
    }
    if (headless && offscreen) {
        usage_error(cli, "--headless and --offscreen exclude each other", exit_code);
        return std::nullopt;
    }
    // Offscreen has no one to operate it, so it needs a script or a tour; headless instead falls
    // back to standard input further down.
    if (offscreen && config.script.empty() && config.tour.empty()) {
        usage_error(
            cli, "--offscreen needs --script FILE (- for standard input) or --tour \"MOBILE PASSWORD\"", exit_code);
        return std::nullopt;
    }
    if (!window_size.empty()) {
        config.window_size = parse_window_size(window_size);
        if (!config.window_size) {
            usage_error(cli, "--window-size takes WxH with each side from 100 to 16384, got \"" + window_size + "\"",
                exit_code);
            return std::nullopt;
        }
    }
    // The nested choice relies on the check above that headless and offscreen are not both set.
    config.front_end = headless ? FrontEnd::headless : offscreen ? FrontEnd::offscreen : FrontEnd::gui;
    if (headless && config.script.empty())
        config.script = "-";
    if (quit_after >= 0)
        config.quit_after = quit_after;

    // The settings file fills what neither a flag nor the environment gave.
    auto settings_file = home_subdir("XDG_CONFIG_HOME", ".config") / "settings.json";
    config.settings_file = settings_file;
    // Stays an empty object when the file is absent or fails to parse. A file holding valid JSON
    // of another kind, such as an array, does replace it, hence the is_object tests in the lambdas
    // below.
    nlohmann::json settings = nlohmann::json::object();
    if (std::ifstream in(settings_file); in) {
        try {
            settings = nlohmann::json::parse(in);
        } catch (const nlohmann::json::exception& e) {
            std::cerr << "matka: ignoring " << settings_file.string() << ": " << e.what() << "\n";
        }
    }
    // Fills value only while it is empty, which gives the order flag, environment, file. With
    // --app-url given, neither MATKA_APP_URL nor "AppUrl" is looked at. A file entry that is not a
    // string is passed over silently.
    auto pick = [&](std::string& value, const char* env, const char* key) {
        if (value.empty())
            value = from_env(env);
        if (value.empty() && settings.is_object() && settings.contains(key) && settings[key].is_string())
            value = settings[key].get<std::string>();
    };
    pick(config.app_url, "MATKA_APP_URL", "AppUrl");
    pick(config.site_url, "MATKA_SITE_URL", "AppUrl1");
    pick(config.ca_file, "MATKA_CA_FILE", "ca_file");
    // Given no service at all, the client talks to the local reference service at its default address, as one
    // started with `matka-service --demo` listens.
    if (config.app_url.empty() && config.site_url.empty()) {
        // Reached only when both addresses are empty; if just one is set, the other stays empty
        // rather than pointing at a different service.
        config.app_url = "http://127.0.0.1:8088/api/";
        config.site_url = "http://127.0.0.1:8088/";
        config.local_service = true;
    }
    // These switches have no flag or variable. A missing key or a non-boolean such as "false" in
    // quotes leaves the default from Extras in place.
    auto pick_switch = [&](bool& value, const char* key) {
        if (settings.is_object() && settings.contains(key) && settings[key].is_boolean())
            value = settings[key].get<bool>();
    };
    pick_switch(config.extras.countdowns, "countdowns");
    pick_switch(config.extras.bet_slip, "bet_slip");
    pick_switch(config.extras.play_limits, "play_limits");
    pick_switch(config.extras.balance_age, "balance_age");
    // A time limit of 0 would mean none at all to libcurl, so only a positive number of seconds is taken, and
    // at most a day (a larger one would overflow libcurl's milliseconds).
    auto pick_seconds = [&](std::optional<double>& value, const char* env, const char* key) {
        if (!value && !from_env(env).empty()) {
            try {
                value = std::stod(from_env(env));
            } catch (const std::exception&) {
                // 0 lies outside the accepted range, so unreadable text ends in the error below
                // instead of quietly giving way to the file or the default.
                value = 0;
            }
        }
        if (!value && settings.is_object() && settings.contains(key))
            value = settings[key].is_number() ? settings[key].get<double>() : 0;
        // No value at all is fine and leaves the default. The isfinite test matters because
        // std::stod also reads "inf" and "nan".
        return !value || (std::isfinite(*value) && *value > 0 && *value <= longest_time_limit);
    };
    if (!pick_seconds(connect_timeout, "MATKA_CONNECT_TIMEOUT", "connect_timeout")
        || !pick_seconds(request_timeout, "MATKA_REQUEST_TIMEOUT", "request_timeout")) {
        std::cerr << "matka: a time limit (MATKA_CONNECT_TIMEOUT, MATKA_REQUEST_TIMEOUT, \"connect_timeout\" or "
                     "\"request_timeout\" in "
                  << settings_file.string() << ") must be a number of seconds above 0 and at most 86400\n";
        exit_code = 2;
        return std::nullopt;
    }
    config.connect_timeout = connect_timeout.value_or(config.connect_timeout);
    config.request_timeout = request_timeout.value_or(config.request_timeout);
    // A whole number of bytes from 1 to 1 GiB; beyond that the limit would no longer keep the memory in bounds.
    auto pick_bytes = [&](std::optional<std::uint64_t>& value, const char* env, const char* key) {
        bool readable = true;
        if (std::string text = from_env(env); !value && !text.empty()) {
            std::uint64_t number = 0;
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
            // The whole text must be consumed: "4096" passes, while "4096k" stops at the k, and
            // "-1" or a number beyond 64 bits reports an error.
            readable = error == std::errc() && end == text.data() + text.size();
            // Set even when unreadable, so that the settings file is not consulted and the bad
            // variable is reported.
            value = number;
        }
        if (!value && settings.is_object() && settings.contains(key)) {
            // True only for whole numbers that are not negative, so -1, 1.5 and "4096" in quotes
            // are all refused.
            readable = settings[key].is_number_unsigned();
            value = readable ? settings[key].get<std::uint64_t>() : 0;
        }
        return !value || (readable && *value >= 1 && *value <= largest_reply_limit);
    };
    if (!pick_bytes(max_reply_bytes, "MATKA_MAX_REPLY_BYTES", "max_reply_bytes")) {
        std::cerr << "matka: the reply limit (MATKA_MAX_REPLY_BYTES or \"max_reply_bytes\" in "
                  << settings_file.string() << ") must be a whole number of bytes from 1 to 1073741824\n";
        exit_code = 2;
        return std::nullopt;
    }
    // The cast loses nothing, as the value is at most 1 GiB by now.
    if (max_reply_bytes)
        config.max_reply_bytes = static_cast<std::size_t>(*max_reply_bytes);

    // A folder given by flag is used as it stands, with no matka subfolder added, and then holds
    // the log too.
    config.data_dir = data_dir.empty() ? home_subdir("XDG_DATA_HOME", ".local/share") : std::filesystem::path(data_dir);
    // The log is state, not data: it lives apart from the store unless a data folder is given.
    config.log_dir = data_dir.empty() ? home_subdir("XDG_STATE_HOME", ".local/state") : config.data_dir;
    config.assets_dir = assets_dir.empty() ? find_assets(argv[0]) : std::filesystem::path(assets_dir);
    config.screenshot_dir = screenshot_dir.empty() ? std::filesystem::path(".") : std::filesystem::path(screenshot_dir);
    return config;
}

}
