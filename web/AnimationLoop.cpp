// Frames on requestAnimationFrame.
#include "web/AnimationLoop.h"

#include <emscripten/html5.h>

#include <algorithm>

namespace web {

namespace {

constexpr double first_frame_seconds = 1.0 / 60.0;
// A frozen page clock (a background tab, a test's virtual time) must not give ImGui a frame of no time.
constexpr double shortest_frame_seconds = 1.0 / 1000.0;

}

void AnimationLoop::start()
{
    emscripten_request_animation_frame_loop(
        [](double now_ms, void* loop) -> EM_BOOL {
            static_cast<AnimationLoop*>(loop)->frame(now_ms);
            return EM_TRUE;
        },
        this);
}

void AnimationLoop::frame(double now_ms)
{
    double seconds = m_last_ms < 0 ? first_frame_seconds : (now_ms - m_last_ms) / 1000.0;
    m_last_ms = now_ms;
    m_step.run(std::max(seconds, shortest_frame_seconds));
}

}
