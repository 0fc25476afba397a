// Virtual frames.
#include "headless/VirtualFrames.h"

#include "platform/net/Http.h"

#include <chrono>
#include <cmath>
#include <sstream>

namespace headless {

// Steps the application through fixed-length frames on a virtual clock, holding each frame back
// while requests are in flight. Both run methods stop early once the screen asks to quit, and both
// go through the same single-frame step.
VirtualFrames::VirtualFrames(platform::Application& app, platform::VirtualClock& clock, driver::Output& out,
    std::chrono::milliseconds reply_limit)
    : m_app(app), m_clock(clock), m_out(out), m_reply_limit(reply_limit)
{ }

void VirtualFrames::run_for(double seconds)
{
    // Rounds to the nearest whole frame: 0.5 s gives 30 frames, 0.001 s gives none.
    auto count = static_cast<long long>(std::llround(seconds / frame_seconds));
    for (long long i = 0; i < count && !m_app.screen().quit_requested(); ++i)
        frame();
}

void VirtualFrames::run_frames(int count)
{
    for (int i = 0; i < count && !m_app.screen().quit_requested(); ++i)
        frame();
}

void VirtualFrames::frame()
{
    // Waiting comes before the clock moves, so time spent on replies is not counted in the frame.
    wait_for_replies();
    m_clock.advance(frame_seconds);
    m_app.frame(frame_seconds);
}

void VirtualFrames::wait_for_replies()
{
    auto& http = m_app.http();
    // Once nothing is in flight, a later request gets the full wait and its own message again.
    if (http.in_flight() == 0)
        m_gave_up = false;
    if (http.in_flight() == 0 || m_gave_up)
        return;
    auto deadline = std::chrono::steady_clock::now() + m_reply_limit;
    while (http.in_flight() > 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            // Said once: until the requests in flight are done, the clock no longer waits for them.
            std::ostringstream limit;
            limit << std::chrono::duration<double>(m_reply_limit).count();
            m_out.error("a request is still in flight after " + limit.str() + " s of real time; virtual time goes on");
            m_gave_up = true;
            return;
        }
        http.wait(5);
        http.pump();
    }
}

}
