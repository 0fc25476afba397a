// How time passes for a script, which each host provides: virtual frames headless, real drawn frames offscreen.
#pragma once

#include "platform/runtime/Clock.h"

#include <optional>
#include <string>

namespace driver {

class FrameRunner {
public:
    virtual ~FrameRunner() = default;
    virtual void run_for(double seconds) = 0;
    virtual void run_frames(int count) = 0;
    virtual void set_local_time(platform::LocalTime local) = 0;
    // Offscreen only: writes the current frame as NAME.png; returns an error text on failure.
    virtual std::optional<std::string> screenshot(const std::string& name) = 0;
};

}
