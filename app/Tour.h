// The built-in tour of an offscreen run: the sign-in screen, signing in, the lobby's home, the side panel and
// every panel it and the home lead to, one picture each.
#pragma once

#include "driver/Driver.h"
#include "platform/app/Application.h"

#include <filesystem>
#include <string>
#include <vector>

namespace app {

// Drives the tour through the script commands; credentials are "MOBILE PASSWORD". Returns the pictures written.
std::vector<std::filesystem::path> run_tour(driver::Driver& driver, platform::Application& app,
    const std::string& credentials, const std::filesystem::path& screenshot_dir);

}
