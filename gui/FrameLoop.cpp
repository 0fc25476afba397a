// The frame loop.
#include "gui/FrameLoop.h"

#include "platform/net/Http.h"

#include <algorithm>
#include <cmath>

namespace gui {

namespace {

constexpr double busy_frame_seconds = 1.0 / 60.0;
constexpr int network_slice_ms = 10;

}

bool is_safe_picture_name(const std::string& name)
{
    // Refusing a leading '.' rules out "." and ".." as well as hidden files. No separator passes
    // the character test below, so a name cannot lead into another folder.
    if (name.empty() || name.size() > 100 || name.front() == '.')
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'
            || c == '_';
    });
}

FrameLoop::FrameLoop(platform::Application& app, Window& window, AdjustableClock& clock, Display display,
    std::filesystem::path screenshot_dir)
    : m_app(app), m_window(window), m_step(app, window), m_clock(clock), m_display(display),
      m_screenshot_dir(std::move(screenshot_dir))
{ }

bool FrameLoop::ended() const
{
    return m_app.screen().quit_requested() || (m_deadline && m_clock.now() >= *m_deadline);
}

void FrameLoop::frame()
{
    double start = m_clock.now();
    // The start time is -1 until a frame has run, so the first frame reports 1/60 s instead of a
    // meaningless gap.
    double frame_seconds = m_last_frame_start < 0 ? busy_frame_seconds : start - m_last_frame_start;
    m_last_frame_start = start;
    m_busy = m_step.run(frame_seconds);
}

std::optional<double> FrameLoop::earliest(std::optional<double> a, std::optional<double> b) const
{
    // An absent time means no limit, so the other one wins; the result is empty only when both
    // are.
    if (!a)
        return b;
    if (!b)
        return a;
    return std::min(*a, *b);
}

void FrameLoop::wait_for_work(std::optional<double> until)
{
    auto& http = m_app.http();
    for (;;) {
        double now = m_clock.now();
        std::optional<double> wake = earliest(m_app.scheduler().next_due(), until);
        // If the last frame started at 10.000 s, a busy loop wakes by about 10.017 s, or sooner
        // for a timer.
        if (m_busy) // a busy frame waits only for its turn
            wake = earliest(wake, m_last_frame_start + busy_frame_seconds);
        if ((wake && *wake <= now) || m_window.events_pending())
            return;
        // Rounded up, since 0.2 ms left would otherwise become a timeout of 0 and the loop would
        // spin. -1 stands for no time limit.
        int timeout_ms = wake ? static_cast<int>(std::ceil((*wake - now) * 1000)) : -1;
        if (m_display == Display::window && http.in_flight() == 0) {
            m_window.wait_for_event(timeout_ms);
            continue;
        }
        // With nothing due, an offscreen wait is cut into 1000 ms slices; a window's slice never
        // exceeds 10 ms, so its event queue is looked at between them.
        int slice = timeout_ms < 0 ? (m_display == Display::window ? network_slice_ms : 1000) : timeout_ms;
        if (m_display == Display::window)
            slice = std::min(slice, network_slice_ms);
        double before = m_clock.now();
        http.wait(slice);
        // Returning early means the network moved: a frame pumps it.
        if (http.in_flight() > 0 && m_clock.now() - before < slice / 1000.0 * 0.9)
            return;
    }
}

void FrameLoop::run(std::optional<double> until)
{
    until = earliest(until, m_deadline);
    // The first frame is drawn whatever the deadline, so that a run of --quit-after 0 shows the screen once.
    if (m_step.frames_drawn() == 0 && !m_app.screen().quit_requested())
        frame();
    while (!m_app.screen().quit_requested() && !(until && m_clock.now() >= *until)) {
        wait_for_work(until);
        // The wait may have ended because the time was reached, and then no further frame is due.
        if (until && m_clock.now() >= *until)
            break;
        frame();
    }
}

void FrameLoop::run_for(double seconds)
{
    run(m_clock.now() + seconds);
}

void FrameLoop::run_frames(int count)
{
    for (int i = 0; i < count && !ended(); ++i) {
        // Marked busy so that even an idle screen gives its next frame within 1/60 s of the last
        // one's start, instead of sleeping until a timer.
        m_busy = true;
        wait_for_work(m_deadline);
        frame();
    }
}

std::optional<std::string> FrameLoop::screenshot(const std::string& name)
{
    if (m_display != Display::offscreen)
        return "only offscreen runs take screenshots";
    if (!is_safe_picture_name(name))
        return "a picture name is letters, digits, '.', '-' and '_', got \"" + name + "\"";
    // Drawn afresh, so that what the script changed since the last frame is in the picture.
    m_window.capture_next_frame();
    // Calls the step's draw and not frame(), so the frame timing and the busy mark stay as they
    // were.
    m_step.draw();
    std::error_code ec;
    std::filesystem::create_directories(m_screenshot_dir, ec);
    std::filesystem::path file = m_screenshot_dir / (name + ".png");
    if (auto failure = m_window.save_png(file))
        return failure;
    return std::nullopt;
}
}
