// One frame of a client in a window, the same whichever loop runs it (the desktop's, which sleeps until there is
// work, or the browser's animation frames).
//
// A frame, in this order: the SDL events of the frame reach Dear ImGui; an input pass over the node tree turns
// them into taps and typed text, which are delivered to the controls, and the back key to the screen; the
// application's frame runs (network pump, timers and delayed calls, next-frame waits, per-frame updates, a
// screen switch); a second pass draws the tree as it now stands, and the frame is presented.
#pragma once

#include "draw/Window.h"
#include "platform/app/Application.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace gui {

class FrameStep {
public:
    FrameStep(platform::Application& app, Window& window) : m_app(app), m_window(window) { }

    // Runs one frame that follows a frame of the given seconds. True when the frame was busy (input arrived, or
    // the application waits on a frame or an animation), so that the next one comes soon.
    bool run(double frame_seconds);
    // Draws the tree as it stands and presents it.
    void draw();
    // Frames drawn and shown; a frame that would show the same pixels again is not drawn.
    long frames_drawn() const { return m_frames_drawn; }

    // matka:// addresses: the one the program was started with and those later starts hand over. Each is given to
    // the opener every frame until it takes it (the lobby may not be there yet).
    void set_link_opener(std::function<bool(const std::string& link)> open) { m_open_link = std::move(open); }
    void receive_link(std::string link) { m_links.push_back(std::move(link)); }

private:
    // Enter, Tab and the scrolling keys, from the control that had the focus.
    void deliver_keys(const FrameInput& input, const platform::Node* focused);
    // The text of a screen not drawn before is noted up front, so that its faces are made in one build.
    void note_new_screen(const platform::Node& root);

    platform::Application& m_app;
    Window& m_window;
    long m_frames_drawn = 0;
    const platform::Node* m_noted_root = nullptr; // compared, never followed
    std::function<bool(const std::string&)> m_open_link;
    std::vector<std::string> m_links; // waiting for the opener to take them
};

}
