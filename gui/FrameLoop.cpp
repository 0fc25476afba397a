// The frame loop.
#include "gui/FrameLoop.h"

#include "gui/Keyboard.h"
#include "platform/net/Http.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <malloc.h>

namespace gui {

using platform::Node;

namespace {

constexpr double busy_frame_seconds = 1.0 / 60.0;
constexpr int network_slice_ms = 10;

bool in_tree(const Node& root, const Node* wanted)
{
    bool found = false;
    root.for_each([&](const Node& node) {
        found = &node == wanted;
        return found ? platform::Visit::stop : platform::Visit::children;
    });
    return found;
}

}

bool is_safe_picture_name(const std::string& name)
{
    if (name.empty() || name.size() > 100 || name.front() == '.')
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'
            || c == '_';
    });
}

FrameLoop::FrameLoop(platform::Application& app, Window& window, AdjustableClock& clock, Display display,
    std::filesystem::path screenshot_dir)
    : m_app(app), m_window(window), m_clock(clock), m_display(display), m_screenshot_dir(std::move(screenshot_dir))
{ }

bool FrameLoop::ended() const
{
    return m_app.screen().quit_requested() || (m_deadline && m_clock.now() >= *m_deadline);
}

void FrameLoop::frame()
{
    double start = m_clock.now();
    double frame_seconds = m_last_frame_start < 0 ? busy_frame_seconds : start - m_last_frame_start;
    m_last_frame_start = start;

    FrameInput input = m_window.take_events();
    if (input.quit)
        m_app.screen().request_quit();
    bool delivered = false;
    // The field being edited before this frame's keys: Tab and Enter start from it.
    const Node* focused = m_window.renderer().focused_node();
    if (Node* root = m_app.screen().root()) {
        note_new_screen(*root);
        m_window.begin_pass(frame_seconds);
        m_window.renderer().build(*root, m_window.canvas(), Pass::input);
        m_window.end_input_pass();
        for (auto& event : m_window.renderer().take_events()) {
            // An earlier event of this frame may have removed the node.
            Node* live_root = m_app.screen().root();
            if (!live_root || !in_tree(*live_root, event.node))
                continue;
            delivered = true;
            if (event.kind == ControlEvent::Kind::tap)
                m_app.screen().tap(*event.node);
            else
                event.node->set_text(event.text);
        }
    }
    deliver_keys(input, focused);
    for (int i = 0; i < input.back_presses; ++i)
        m_app.screen().press_back();
    m_app.frame(frame_seconds);
    for (auto& link : input.links)
        m_links.push_back(std::move(link));
    if (m_open_link)
        std::erase_if(m_links, [&](const std::string& link) { return m_open_link(link); });
    draw();
    m_busy = input.any || delivered || input.back_presses > 0 || m_app.busy();
}

void FrameLoop::deliver_keys(const FrameInput& input, const Node* focused)
{
    NodeRenderer& renderer = m_window.renderer();
    Reachable reachable = [&renderer](const Node& node) { return renderer.reachable(node); };
    for (int i = 0; i < input.enters; ++i) {
        Node* root = m_app.screen().root();
        if (Node* action = root ? main_action(*root, focused, reachable) : nullptr)
            m_app.screen().tap(*action);
    }
    if (input.lines != 0 || input.pages != 0)
        renderer.scroll_with_keys(focused, input.lines, input.pages);
    if (input.tabs == 0)
        return;
    Node* root = m_app.screen().root();
    if (!root)
        return;
    const Node* target = focused;
    TabDirection direction = input.tabs > 0 ? TabDirection::forward : TabDirection::back;
    for (int i = 0; i < std::abs(input.tabs); ++i)
        target = next_control(*root, target, direction, reachable);
    if (target)
        renderer.request_focus(*target);
}

void FrameLoop::draw()
{
    // The input pass already took this frame's pointer and key edges; this pass only shows the result.
    Node* root = m_app.screen().root();
    if (root)
        note_new_screen(*root);
    m_window.begin_pass(0);
    if (root)
        m_window.renderer().build(*root, m_window.canvas(), Pass::draw);
    // Text the font atlas lacked is drawn again once it is made, so that no presented frame shows a stand-in.
    if (root && m_window.fonts_missing()) {
        m_window.discard_pass();
        m_window.begin_pass(0);
        m_window.renderer().build(*root, m_window.canvas(), Pass::draw);
    }
    if (m_window.present())
        ++m_frames_drawn;
}

void FrameLoop::note_new_screen(const Node& root)
{
    if (&root == m_noted_root)
        return;
    // The screen that went freed its tree and pictures: the heap gives those pages back to the system.
    if (m_noted_root)
        ::malloc_trim(0);
    m_noted_root = &root;
    m_window.renderer().note_text(root, m_window.canvas());
}

std::optional<double> FrameLoop::earliest(std::optional<double> a, std::optional<double> b) const
{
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
        if (m_busy) // a busy frame waits only for its turn
            wake = earliest(wake, m_last_frame_start + busy_frame_seconds);
        if ((wake && *wake <= now) || m_window.events_pending())
            return;
        int timeout_ms = wake ? static_cast<int>(std::ceil((*wake - now) * 1000)) : -1;
        if (m_display == Display::window && http.in_flight() == 0) {
            m_window.wait_for_event(timeout_ms);
            continue;
        }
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
    if (m_frames_drawn == 0 && !m_app.screen().quit_requested())
        frame();
    while (!m_app.screen().quit_requested() && !(until && m_clock.now() >= *until)) {
        wait_for_work(until);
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
    draw();
    std::error_code ec;
    std::filesystem::create_directories(m_screenshot_dir, ec);
    std::filesystem::path file = m_screenshot_dir / (name + ".png");
    if (auto failure = m_window.save_png(file))
        return failure;
    return std::nullopt;
}

}
