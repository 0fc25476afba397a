// The frame loop of the window and of offscreen runs; each frame is a FrameStep.
//
// Idle means idle: when no event, timer, next-frame wait or request is pending, the loop sleeps until the next
// timer is due, in SDL_WaitEventTimeout so that any event wakes it. While a request is in flight it sleeps in
// the HTTP client's wait instead, in slices of at most 10 ms between looks at SDL's queue, so that a reply wakes
// it as well. Offscreen, where no event comes from outside, it sleeps in the HTTP client's wait alone. Busy
// frames (an animation) come at most 60 times a second.
#pragma once

#include "draw/FrameStep.h"
#include "draw/Window.h"
#include "driver/FrameRunner.h"
#include "gui/AdjustableClock.h"
#include "platform/app/Application.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gui {

class FrameLoop final : public driver::FrameRunner {
public:
    FrameLoop(platform::Application& app, Window& window, AdjustableClock& clock, Display display,
        std::filesystem::path screenshot_dir);

    void frame();
    // Runs frames until the application ends or the clock reaches the deadline.
    void run(std::optional<double> deadline);
    // Ends every later run at this clock time (--quit-after).
    void set_deadline(std::optional<double> deadline) { m_deadline = deadline; }
    bool ended() const;
    // Frames drawn and shown; a frame that would show the same pixels again is not drawn.
    long frames_drawn() const { return m_step.frames_drawn(); }

    // matka:// addresses: the one the program was started with and those later starts hand over. Each is given to
    // the opener every frame until it takes it (the lobby may not be there yet).
    void set_link_opener(std::function<bool(const std::string& link)> open) { m_step.set_link_opener(std::move(open)); }
    void receive_link(std::string link) { m_step.receive_link(std::move(link)); }

    void run_for(double seconds) override;
    void run_frames(int count) override;
    void set_local_time(platform::LocalTime local) override { m_clock.set_local(local); }
    std::optional<std::string> screenshot(const std::string& name) override;

private:
    // Sleeps until there is work for a frame, or until the given clock time.
    void wait_for_work(std::optional<double> until);
    std::optional<double> earliest(std::optional<double> a, std::optional<double> b) const;

    platform::Application& m_app;
    Window& m_window;
    FrameStep m_step;
    AdjustableClock& m_clock;
    Display m_display;
    std::filesystem::path m_screenshot_dir;
    std::optional<double> m_deadline;
    double m_last_frame_start = -1;
    bool m_busy = true; // the first frame is always drawn
};

// A screenshot name that stays inside the screenshot folder: letters, digits, '.', '-' and '_', not starting
// with '.'.
bool is_safe_picture_name(const std::string& name);

}
