// The demo: a player account that signs in with a printed mobile number and password, three markets timed
// around the moment of start (one with both draws to come, one with only the close draw left, one closed), a
// UPI record, results for the charts and some history. Run at every start with --demo.
#pragma once

#include "refservice/Context.h"

#include <string>

namespace refservice {

struct DemoSettings {
    std::string mobile = "9876543210";
    std::string password = "matka123";
};

// Seeds what is missing and re-times the demo markets; returns the lines to print.
std::string seed_demo(Context& context, const DemoSettings& demo);

} // namespace refservice
