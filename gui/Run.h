// Runs the client in an SDL2 window, or drawn offscreen into memory.
#pragma once

#include "draw/Window.h"
#include "driver/Driver.h"
#include "platform/app/Application.h"
#include "platform/net/Http.h"
#include "platform/store/PreferenceStore.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gui {

struct Options {
    bool offscreen = false;
    std::string script; // driver commands, run on the real clock; empty for none
    bool show_secrets = false;
    std::filesystem::path assets_dir;
    std::filesystem::path screenshot_dir;
    std::optional<double> quit_after; // seconds on the real clock
    std::string app_url;
    std::string site_url;
    std::vector<std::string> settings_problems; // told to the player at start
    std::optional<WindowSize> window_size;
    // A player's window: the matka:// address it was started with (empty for none), where the running client
    // listens for those of later starts, and what acts on one (false while it must wait).
    std::string app_link;
    std::filesystem::path link_socket;
    std::function<bool(platform::Application&, const std::string& link)> open_link;
    // Offscreen: drives the run in place of a script (the built-in tour), its record beside the pictures.
    std::function<void(driver::Driver&, platform::Application&)> tour;
};

// Returns the process exit code.
int run(const Options& options, platform::PreferenceStore& store, platform::net::HttpTransport& transport);

}
