// The script driver: runs a script of commands against the client and prints what happens as JSON lines.
// The commands and the output are documented in README.md; acceptance checks depend on them exactly.
#pragma once

#include "driver/FrameRunner.h"
#include "driver/Output.h"
#include "driver/Secrets.h"
#include "platform/app/Application.h"
#include "platform/runtime/Clock.h"

#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace driver {

class Driver {
public:
    Driver(platform::Application& app, FrameRunner& runner, Output& out, const Secrets& secrets);

    // Runs the script to its end, a `quit` line, or the application ending itself.
    void run(std::istream& script);
    // Runs one line; false once the run is over.
    bool run_line(std::string_view line);

private:
    // What a command takes after its name; the driver reads it before the command runs, and a line whose
    // arguments do not read is an error line.
    enum class Shape {
        nothing,       // anything after the name is ignored
        seconds,       // SECONDS, a number not below 0
        count,         // N, a whole number not below 0 that an int holds
        date_time,     // YYYY-MM-DD HH:MM:SS
        node,          // NODE, then the rest of the line for the command
        optional_node, // [NODE]
        rest,          // the rest of the line, read by the command
    };
    struct Arguments {
        platform::Node* node = nullptr;
        double number = 0;
        platform::LocalTime local {};
        std::string_view rest;
    };
    struct Command {
        std::string_view name;
        Shape shape;
        void (Driver::*run)(const Arguments&);
    };
    static const Command commands[];

    // The arguments of a command, or nullopt after an error line saying why they do not read.
    std::optional<Arguments> read_arguments(const Command& command, std::string_view rest);
    platform::Node* resolve(const std::string& reference, std::string& error) const;
    bool ended();

    void wait(const Arguments& arguments);
    void frames(const Arguments& arguments);
    void clock(const Arguments& arguments);
    void type(const Arguments& arguments);
    void set(const Arguments& arguments);
    void tap(const Arguments& arguments);
    void tap_op(const Arguments& arguments);
    void toggle(const Arguments& arguments);
    void back(const Arguments& arguments);
    void load(const Arguments& arguments);
    void pref_set(const Arguments& arguments);
    void prefs(const Arguments& arguments);
    void dump(const Arguments& arguments);
    void state(const Arguments& arguments);
    void screenshot(const Arguments& arguments);
    void quit(const Arguments& arguments);

    // The text argument of `type` and `set`, once the node is known to be a shown input.
    std::optional<std::string> input_text(std::string_view command, platform::Node& node, std::string_view rest);
    void dump_tree(platform::Node& node);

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
