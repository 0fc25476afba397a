// Frames on requestAnimationFrame, asked for only while there is work.
#include "web/AnimationLoop.h"

#include <SDL.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

namespace web {

namespace {

constexpr double first_frame_seconds = 1.0 / 60.0;
// A frozen page clock (a background tab, a test's virtual time) must not give ImGui a frame of no time.
constexpr double shortest_frame_seconds = 1.0 / 1000.0;

}

AnimationLoop::AnimationLoop(platform::Application& app, gui::Window& window) : m_app(app), m_step(app, window)
{
    // SDL calls its event watchers as the browser hands it an event, between frames; each event asks for a frame.
    SDL_AddEventWatch(
        [](void* loop, SDL_Event*) -> int {
            static_cast<AnimationLoop*>(loop)->request_frame();
            return 0;
        },
        this);
}

AnimationLoop::~AnimationLoop()
{
    if (m_wake)
        emscripten_clear_timeout(m_wake);
}

void AnimationLoop::request_frame()
{
    if (m_frame_requested)
        return;
    m_frame_requested = true;
    emscripten_request_animation_frame(
        [](double now_ms, void* loop) -> EM_BOOL {
            static_cast<AnimationLoop*>(loop)->frame(now_ms);
            return EM_FALSE;
        },
        this);
}

void AnimationLoop::frame(double now_ms)
{
    m_frame_requested = false;
    if (m_wake) {
        emscripten_clear_timeout(m_wake);
        m_wake = 0;
    }
    double seconds = m_last_ms < 0 ? first_frame_seconds : (now_ms - m_last_ms) / 1000.0;
    m_last_ms = now_ms;
    if (m_step.run(std::max(seconds, shortest_frame_seconds)))
        request_frame();
    else
        wake_at_next_timer();
}

void AnimationLoop::wake_at_next_timer()
{
    auto due = m_app.scheduler().next_due();
    if (!due)
        return;
    const double ms = std::max(0.0, std::ceil((*due - m_app.clock().now()) * 1000));
    m_wake = emscripten_set_timeout(
        [](void* loop) {
            auto* self = static_cast<AnimationLoop*>(loop);
            self->m_wake = 0;
            self->request_frame();
        },
        ms, this);
}

}
