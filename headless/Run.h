// Runs the client headless: a script on a virtual clock, JSON lines on standard output.
#pragma once

#include "platform/net/Http.h"
#include "platform/store/PreferenceStore.h"

#include <filesystem>
#include <iosfwd>
#include <string>

namespace headless {

struct Options {
    std::string script; // a file, or "-" for standard input
    std::string clock;  // local date-time at start; empty for the machine's
    bool show_secrets = false;
    std::filesystem::path assets_dir;
    std::string app_url;
    std::string site_url;
};

// Returns the process exit code.
int run(const Options& options, platform::PreferenceStore& store, platform::net::HttpTransport& transport);

// The same with the script and the output lines given as streams (options.script is not read).
int run_script(const Options& options, std::istream& script, std::ostream& output, platform::PreferenceStore& store,
    platform::net::HttpTransport& transport);

}
