// Checking the settings with the same URL rule the HTTP client applies, so that start-up and the first request
// never disagree.
#include "app/SettingsCheck.h"

#include "app/Config.h"
#include "platform/net/UrlPolicy.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace app {

namespace {

// Gathers the problems of the settings as sentences instead of stopping at the first, so one start
// can report them all. Both service URLs must be present and pass check_url, whose refusal text is
// quoted; the CA file is optional.
void check_url_setting(
    const char* name, const std::string& value, const std::string& where, std::vector<std::string>& problems)
{
    if (value.empty()) {
        problems.push_back(std::string(name) + " has no value: set it with " + where + ".");
        return;
    }
    auto check = platform::net::check_url(value);
    if (!check.allowed)
        problems.push_back(std::string(name) + " \"" + value + "\" cannot be used: " + check.refusal + ".");
}

}

// An empty list means that no problem was found. Problems keep a fixed order: AppUrl, AppUrl1,
// then ca_file.
std::vector<std::string> check_settings(const Config& config)
{
    std::vector<std::string> problems;
    std::string file = config.settings_file.string();
    check_url_setting("AppUrl", config.app_url, "--app-url, MATKA_APP_URL or \"AppUrl\" in " + file, problems);
    check_url_setting("AppUrl1", config.site_url, "--site-url, MATKA_SITE_URL or \"AppUrl1\" in " + file, problems);
    if (!config.ca_file.empty()) {
        std::ifstream in(config.ca_file);
        // Opening the file is the whole test; its contents are not parsed here.
        if (!in)
            problems.push_back("ca_file \"" + config.ca_file + "\" cannot be read: " + std::strerror(errno) + ".");
    }
    return problems;
}

}
