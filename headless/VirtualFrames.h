// Time for headless scripts: frames of 1/60 s on a virtual clock. While a request is in flight the clock stands
// still and the driver waits in real time (up to 10 s), so replies take no virtual time.
#pragma once

#include "driver/FrameRunner.h"
#include "driver/Output.h"
#include "platform/app/Application.h"
#include "platform/runtime/Clock.h"

#include <chrono>

namespace headless {

class VirtualFrames final : public driver::FrameRunner {
public:
    static constexpr double frame_seconds = 1.0 / 60.0;

    // reply_limit: how long the clock stands still for replies before it goes on without them.
    VirtualFrames(platform::Application& app, platform::VirtualClock& clock, driver::Output& out,
        std::chrono::milliseconds reply_limit = std::chrono::seconds(10));
    void run_for(double seconds) override;
    void run_frames(int count) override;
    void set_local_time(platform::LocalTime local) override { m_clock.set_local(local); }
    std::optional<std::string> screenshot(const std::string&) override
    {
        return "only offscreen runs take screenshots";
    }

private:
    void frame();
    void wait_for_replies();

    platform::Application& m_app;
    platform::VirtualClock& m_clock;
    driver::Output& m_out;
    std::chrono::milliseconds m_reply_limit;
    bool m_gave_up = false;
};

}
