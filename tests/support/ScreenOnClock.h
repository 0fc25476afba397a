// A screen host alone on a virtual clock, without the rest of the client, for controllers that need no service.
#pragma once

#include "platform/runtime/Clock.h"
#include "platform/runtime/Scheduler.h"
#include "platform/ui/ScreenHost.h"

#include <filesystem>

namespace test_support {

struct ScreenOnClock {
    static constexpr double frame_seconds = 1.0 / 60.0;

    explicit ScreenOnClock(const std::filesystem::path& assets) : host(scheduler, assets) { }

    // One frame in the client's order: the clock moves, timers fire, frame waiters resume, the controllers
    // update, and the frame ends (a screen switch asked for happens then).
    void frame(double seconds = frame_seconds)
    {
        clock.advance(seconds);
        scheduler.fire_due_timers();
        scheduler.resume_frame_waiters(seconds);
        host.update(seconds);
        host.end_frame();
    }

    platform::VirtualClock clock { platform::LocalTime {} };
    platform::Scheduler scheduler { clock };
    platform::ScreenHost host;
};

}
