// The browser's frame loop: one FrameStep on each of the browser's animation frames while the client is busy (input,
// a next-frame wait or an animation, a request in flight). Idle means idle: then no frame is asked for until an
// input event arrives or the next timer is due. The page never blocks; the browser's own loop waits between
// frames.
#pragma once

#include "draw/FrameStep.h"
#include "draw/Window.h"
#include "platform/app/Application.h"

namespace web {

class AnimationLoop {
public:
    AnimationLoop(platform::Application& app, gui::Window& window);
    ~AnimationLoop();
    AnimationLoop(const AnimationLoop&) = delete;
    AnimationLoop& operator=(const AnimationLoop&) = delete;

    // Asks for the first frame; from then on frames come as the client needs them.
    void start() { request_frame(); }
    // The next animation frame runs a FrameStep, unless one is asked for already: for what changes the client
    // between frames without an SDL event.
    void request_frame();
    // The FrameStep's links: a matka:// address handed to the client, and who opens them.
    gui::FrameStep& step() { return m_step; }

private:
    void frame(double now_ms);
    // After an idle frame: a frame when the next timer is due.
    void wake_at_next_timer();

    platform::Application& m_app;
    gui::FrameStep m_step;
    double m_last_ms = -1;
    bool m_frame_requested = false;
    long m_wake = 0; // the pending timer's id, 0 for none
};

}
