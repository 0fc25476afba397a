// The headless driver: runs a script of commands against the client and prints what happens as JSON lines.
// The commands and the output are documented in README.md; acceptance checks depend on them exactly.
#pragma once

#include "headless/Output.h"
#include "headless/Secrets.h"
#include "platform/app/Application.h"
#include "platform/runtime/Clock.h"

#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace headless {

// How time passes for the script: virtual frames in headless mode, real drawn frames offscreen.
class FrameRunner {
public:
    virtual ~FrameRunner() = default;
    virtual void run_for(double seconds) = 0;
    virtual void run_frames(int count) = 0;
    virtual void set_local_time(platform::LocalTime local) = 0;
    // Offscreen only: writes the current frame as NAME.png; returns an error text on failure.
    virtual std::optional<std::string> screenshot(const std::string& name) = 0;
};

class Driver {
public:
    Driver(platform::Application& app, FrameRunner& runner, Output& out, const Secrets& secrets);

    // Runs the script to its end, a `quit` line, or the application ending itself.
    void run(std::istream& script);
    // Runs one line; false once the run is over.
    bool run_line(std::string_view line);

private:
    platform::Node* resolve(const std::string& reference, std::string& error) const;
    void dump(platform::Node& node);
    void prefs();
    void tap_op(const std::string& operation, const std::string& where);
    bool ended();

    platform::Application& m_app;
    FrameRunner& m_runner;
    Output& m_out;
    const Secrets& m_secrets;
    bool m_quit_reported = false;
};

// Reads a TEXT argument: the rest of the line, or a JSON string literal when it starts with a double quote.
std::optional<std::string> parse_text_argument(std::string_view rest);

// "YYYY-MM-DD HH:MM:SS" as a local time.
std::optional<platform::LocalTime> parse_clock_argument(std::string_view text);

}
