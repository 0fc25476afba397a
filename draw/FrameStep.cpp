// One frame of a client in a window.
#include "draw/FrameStep.h"

#include "draw/Keyboard.h"

#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace gui {

using platform::Node;

namespace {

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

bool FrameStep::run(double frame_seconds)
{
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
    return input.any || delivered || input.back_presses > 0 || m_app.busy();
}

void FrameStep::deliver_keys(const FrameInput& input, const Node* focused)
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

void FrameStep::draw()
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

void FrameStep::note_new_screen(const Node& root)
{
    if (&root == m_noted_root)
        return;
    // The screen that went freed its tree and pictures: the heap gives those pages back to the system.
    if (m_noted_root) {
#ifdef __GLIBC__
        ::malloc_trim(0);
#endif
    }
    m_noted_root = &root;
    m_window.renderer().note_text(root, m_window.canvas());
}

}
