// The client's settings: command-line flags, then environment variables, then the settings file in the user's
// config directory.
#pragma once

#include "service/Extras.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

// A window's size from --window-size WxH.
struct WindowSize {
    int width = 0;
    int height = 0;
};

enum class FrontEnd { gui, headless, offscreen };

struct Config {
    FrontEnd front_end = FrontEnd::gui;
    std::string script;         // headless/offscreen: a script file, "-" for standard input
    std::string app_url;        // AppUrl
    std::string site_url;       // AppUrl1
    bool local_service = false; // neither URL was set: both lead to the local reference service's default address
    std::string ca_file;
    double connect_timeout = 10;                   // seconds to reach the service, per request
    double request_timeout = 30;                   // seconds for a whole request
    std::size_t max_reply_bytes = 4 * 1024 * 1024; // the largest reply read
    std::filesystem::path data_dir;
    std::filesystem::path assets_dir;
    std::string clock; // "YYYY-MM-DD HH:MM:SS" local date-time at start (headless)
    bool show_secrets = false;
    std::filesystem::path screenshot_dir;
    std::optional<double> quit_after; // seconds on the real clock
    std::string tour;                 // offscreen: the built-in tour's mobile number and password
    std::optional<WindowSize> window_size;
    bool verbose = false; // info lines on standard error too
    std::string app_link; // a matka:// address to open (the payment page's "Back to the app"), or empty
    std::filesystem::path settings_file;
    std::filesystem::path log_dir; // $XDG_STATE_HOME/matka
    service::Extras extras;        // the additions to the screens; the settings file may turn each off
};

// Reads flags, environment and settings file. Returns nullopt after printing help, the version or a usage error
// (with the usage, exit code 2); exit_code says how.
std::optional<Config> read_config(int argc, char** argv, int& exit_code);

}
