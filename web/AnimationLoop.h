// The browser's frame loop: one FrameStep on each of the browser's animation frames. The page never blocks;
// the browser's own loop waits for input, timers and the network between frames.
#pragma once

#include "draw/FrameStep.h"
#include "draw/Window.h"
#include "platform/app/Application.h"

namespace web {

class AnimationLoop {
public:
    AnimationLoop(platform::Application& app, gui::Window& window) : m_step(app, window) { }
    AnimationLoop(const AnimationLoop&) = delete;
    AnimationLoop& operator=(const AnimationLoop&) = delete;

    // Asks the browser for animation frames from now on; the loop must outlive them.
    void start();

private:
    void frame(double now_ms);

    gui::FrameStep m_step;
    double m_last_ms = -1;
};

}
