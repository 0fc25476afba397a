// Drawing the node tree.
#include "draw/NodeRenderer.h"

#include "draw/RichText.h"
#include "draw/RoundedFill.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace gui {

using platform::Node;
using platform::NodeKind;

namespace {

// The look of the client where a layout leaves it open (the palette in docs/architecture.md).
constexpr platform::Color input_fill { 0x0F / 255.0f, 0x16 / 255.0f, 0x30 / 255.0f, 1 };
constexpr platform::Color input_border { 0x2E / 255.0f, 0x3A / 255.0f, 0x5C / 255.0f, 1 };
constexpr platform::Color focus_border { 0xFB / 255.0f, 0xBF / 255.0f, 0x24 / 255.0f, 1 };
constexpr platform::Color violet { 0x7C / 255.0f, 0x3A / 255.0f, 0xED / 255.0f, 1 };
constexpr platform::Color secondary_text { 0x9C / 255.0f, 0xA3 / 255.0f, 0xAF / 255.0f, 1 };
constexpr platform::Color white { 1, 1, 1, 1 };

constexpr float disabled_opacity = 0.4f;
constexpr float drag_threshold_px = 10;
constexpr float wheel_step_units = 60;
// A page of the keyboard keeps a tenth of the view in sight, so that the reader finds their place.
constexpr float page_share = 0.9f;
// The thumb of a scroll bar is thin to look at but takes a press this wide from the right edge.
constexpr float thumb_grab_units = 12;
// A focus asked for lands within two frames, of two builds each.
constexpr int focus_move_builds = 4;
constexpr float line_spacing = 1.2f;

ImU32 rgba(const platform::Color& c, float alpha)
{
    auto channel = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return IM_COL32(channel(c.r), channel(c.g), channel(c.b), channel(c.a * alpha));
}

ImVec2 top_left(const Rect& r)
{
    return { r.x, r.y };
}
ImVec2 bottom_right(const Rect& r)
{
    return { r.right(), r.bottom() };
}

bool is_handler(const Node& node)
{
    return node.kind() == NodeKind::button || node.kind() == NodeKind::toggle || node.kind() == NodeKind::input;
}

bool is_scroller(const Node& node)
{
    return node.kind() == NodeKind::list || (node.kind() == NodeKind::panel && node.style.scroll);
}

// What a tap can land on: controls, and surfaces a player sees (so a card or a popup covers what lies below).
bool is_target(const Node& node)
{
    return is_handler(node) || is_scroller(node) || node.picture() || node.style.background.a > 0;
}

// A surface that paints every pixel of its rectangle opaque, as the fills of SolidFills do.
bool is_opaque_rectangle(const Node& node, float alpha)
{
    bool surface = node.kind() == NodeKind::panel || node.kind() == NodeKind::list || node.kind() == NodeKind::button;
    return surface && node.style.role != "pill" && node.style.radius == 0 && node.style.background.a >= 1 && alpha >= 1;
}

// A label's text is rich text; a plain label's is shown as it is.
std::vector<TextRun> label_runs(const Node& node)
{
    if (node.kind() == NodeKind::label)
        return parse_rich_text(node.text(), node.style.font_size, node.style.bold ? Weight::bold : Weight::regular);
    return { TextRun { node.text(), node.style.bold, node.style.font_size, std::nullopt } };
}

Rect shifted(Rect r, float dy)
{
    r.y += dy;
    return r;
}

// Input fields: digits only (a minus sign only first), and the text set by the client shown while editing.
struct InputContext {
    Node* node;
    bool resync;
};

// Digits, with a minus sign only in front: what an integer field keeps of a text.
std::string integer_text(const std::string& text)
{
    std::string kept;
    for (char c : text) {
        if ((c >= '0' && c <= '9') || (c == '-' && kept.empty()))
            kept.push_back(c);
    }
    return kept;
}

// At most count characters of a UTF-8 text, cut between characters.
std::string first_characters(const std::string& text, std::size_t count)
{
    std::size_t at = 0;
    for (std::size_t kept = 0; at < text.size() && kept < count; ++kept) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            ++at;
    }
    return text.substr(0, at);
}

int input_callback(ImGuiInputTextCallbackData* data)
{
    auto* context = static_cast<InputContext*>(data->UserData);
    if (data->EventFlag == ImGuiInputTextFlags_CallbackCharFilter) {
        ImWchar c = data->EventChar;
        return (c >= '0' && c <= '9') || c == '-' ? 0 : 1;
    }
    if (data->EventFlag == ImGuiInputTextFlags_CallbackAlways && context->resync) {
        const std::string& text = context->node->text();
        if (std::string_view(data->Buf, static_cast<std::size_t>(data->BufTextLen)) != text) {
            data->DeleteChars(0, data->BufTextLen);
            data->InsertChars(0, text.c_str(), text.c_str() + text.size());
        }
    }
    return 0;
}

}

NodeRenderer::NodeRenderer(Fonts& fonts, Textures& textures, SolidFills& fills)
    : m_fonts(fonts), m_textures(textures), m_fills(fills)
{ }

float& NodeRenderer::scroll_of(const Node& container)
{
    return m_scroll[&container];
}

void NodeRenderer::request_focus(const Node& control)
{
    m_focus_request = &control;
    m_reveal = &control;
    m_focus_moving = &control;
    m_focus_moving_builds = 0;
}

void NodeRenderer::build(Node& root, const Canvas& canvas, Pass pass)
{
    m_canvas = &canvas;
    m_pass = pass;
    ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos({ 0, 0 });
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, { 0, 0 });
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::Begin("##screen", nullptr,
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings
            | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollWithMouse
            | ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav);
    ImGui::PopStyleVar(2);

    Rect units = place(root, { 0, 0, canvas_width, canvas_height });
    Walk walk { canvas.bounds(), 1.0f, nullptr, nullptr };
    // What takes the focus comes into view before it is placed, so that it is drawn and hears the keys.
    if (const Node* wanted = std::exchange(m_reveal, nullptr)) {
        root.for_each([&](Node& node) {
            if (&node != wanted)
                return platform::Visit::children;
            reveal(root, units, node);
            return platform::Visit::stop;
        });
    }

    // Placement and hit targets first, so that the pointer is matched against the whole tree.
    m_drawn.clear();
    m_reach.clear();
    m_covers.clear();
    m_targets.clear();
    m_first_reachable = 0;
    m_scroll_views.clear();
    visit(root, units, walk, Stage::placing);
    std::erase_if(m_scroll, [&](auto& entry) { return !m_drawn.count(entry.first); });
    track_pointer(pass);

    m_focused_input.reset();
    m_focused_node = nullptr;
    m_focused_control_drawn = false;
    m_fills.begin_pass();
    ImGui::PushClipRect(top_left(walk.clip), bottom_right(walk.clip), true);
    visit(root, units, walk, Stage::drawing);
    ImGui::PopClipRect();
    ImGui::End();
    // A control no longer drawn (closed, covered, scrolled away) keeps no focus.
    if (!m_focused_control_drawn)
        m_focused_control = nullptr;
    // Dear ImGui gives a field the focus a frame after it is asked to; a request that cannot land (its control
    // went) holds the keys no longer than a few builds.
    if (focused_node() == m_focus_moving || ++m_focus_moving_builds > focus_move_builds)
        m_focus_moving = nullptr;

    if (m_hover_handler && m_hover_handler->kind() == NodeKind::input)
        m_pointer_look = PointerLook::text;
    else if (m_hover_handler && (m_hover_handler->kind() == NodeKind::toggle || m_hover_handler->interactable()))
        m_pointer_look = PointerLook::hand;
    else
        m_pointer_look = PointerLook::arrow;
}

std::vector<ControlEvent> NodeRenderer::take_events()
{
    return std::exchange(m_events, {});
}

std::optional<Rect> NodeRenderer::drawn_rect(const Node& node) const
{
    auto it = m_drawn.find(&node);
    if (it == m_drawn.end())
        return std::nullopt;
    return it->second;
}

void NodeRenderer::visit(Node& node, const Rect& units, const Walk& outer, Stage stage)
{
    if (!node.active() || node.kind() == NodeKind::item_template)
        return;
    Rect px = m_canvas->to_pixels(units);
    Walk walk = outer;
    if (node.kind() == NodeKind::button && !node.interactable())
        walk.alpha *= disabled_opacity;
    if (is_handler(node))
        walk.handler = &node;
    if (stage == Stage::drawing) {
        // Inputs are always run: they hold the keyboard's focus.
        if (node.kind() == NodeKind::input || !hidden_under_cover(node))
            draw_node(node, px, walk);
    } else {
        Rect visible = px.intersect(walk.clip);
        std::size_t order = m_reach.size();
        m_reach[&node] = { order, walk.clip };
        // A node that holds the taps leaves them to itself and to what is drawn after it.
        if (node.holds_taps)
            m_first_reachable = m_targets.size();
        if (visible.w > 0 && visible.h > 0 && is_opaque_rectangle(node, walk.alpha))
            m_covers.push_back({ order, visible });
        if (visible.w > 0 && visible.h > 0) {
            m_drawn[&node] = visible;
            if (is_target(node))
                m_targets.push_back({ &node, visible, walk.handler, is_scroller(node) ? &node : walk.scroller });
        }
    }
    visit_children(node, units, walk, stage);
}

bool NodeRenderer::hidden_under_cover(const Node& node) const
{
    auto reach = m_reach.find(&node);
    if (reach == m_reach.end())
        return false;
    // The pixels a cover fills (as SolidFills rounds them) against every pixel of the output the node's clip
    // touches.
    float width = m_canvas->pixel_width();
    float height = m_canvas->pixel_height();
    const Rect& clip = reach->second.clip;
    float left = std::max(0.0f, std::floor(clip.x));
    float top = std::max(0.0f, std::floor(clip.y));
    float right = std::min(width, std::ceil(clip.right()));
    float bottom = std::min(height, std::ceil(clip.bottom()));
    auto edge = [](float v) { return std::ceil(v - 0.5f); };
    for (auto it = m_covers.rbegin(); it != m_covers.rend() && it->order > reach->second.order; ++it) {
        const Rect& cover = it->visible;
        if (std::max(0.0f, edge(cover.x)) <= left && std::max(0.0f, edge(cover.y)) <= top
            && std::min(width, edge(cover.right())) >= right && std::min(height, edge(cover.bottom())) >= bottom)
            return true;
    }
    return false;
}

void NodeRenderer::visit_children(Node& node, const Rect& units, const Walk& walk, Stage stage)
{
    const bool drawing = stage == Stage::drawing;
    if (!is_scroller(node)) {
        for (auto& child : node.children())
            visit(*child, place(*child, units), walk, stage);
        return;
    }
    // A scrolling container clips its content and moves it up by how far it is scrolled.
    Walk inner = walk;
    inner.clip = m_canvas->to_pixels(units).intersect(walk.clip);
    inner.scroller = &node;
    if (inner.clip.w <= 0 || inner.clip.h <= 0)
        return;
    ListPlacement rows;
    float content = 0;
    if (node.kind() == NodeKind::list) {
        rows = place_rows(node, units);
        content = rows.content_height;
    } else {
        content = content_height(node, units);
    }
    float& scroll = scroll_of(node);
    scroll = std::clamp(scroll, 0.0f, std::max(0.0f, content - units.h));
    ScrollView view { &node, walk.scroller, inner.clip, units.h, content };
    if (!drawing)
        m_scroll_views.push_back(view);
    if (drawing)
        ImGui::PushClipRect(top_left(inner.clip), bottom_right(inner.clip), true);
    auto visit_clipped = [&](Node& child, Rect child_units) {
        child_units = shifted(child_units, -scroll);
        // Rows out of sight cost nothing, however long the list.
        if (child_units.bottom() < units.y || child_units.y > units.bottom())
            return;
        visit(child, child_units, inner, stage);
    };
    if (node.kind() == NodeKind::list) {
        for (auto& [row, rect] : rows.rows)
            visit_clipped(const_cast<Node&>(*row), rect);
    } else {
        for (auto& child : node.children())
            visit_clipped(*child, place(*child, units));
    }
    if (drawing && view.scrolls())
        draw_scroll_bar(view, scroll);
    if (drawing)
        ImGui::PopClipRect();
}

void NodeRenderer::track_pointer(Pass pass)
{
    ImGuiIO& io = ImGui::GetIO();
    m_hover_handler = nullptr;
    m_hover_scroller = nullptr;
    if (const Target* top = target_at(io.MousePos.x, io.MousePos.y)) {
        m_hover_handler = top->handler;
        m_hover_scroller = top->scroller;
    }
    if (pass == Pass::input)
        track_thumb();
    // While a scroll bar's thumb is held, nothing under the pointer hears it.
    if (m_thumb)
        m_hover_handler = nullptr;
    if (pass != Pass::input)
        return;
    auto live_scroller = [&](const Node* scroller) -> Node* {
        for (auto& target : m_targets) {
            if (target.node == scroller)
                return target.node;
        }
        return nullptr;
    };
    if (io.MouseClicked[0]) {
        // The pointer takes over from the keyboard.
        m_focused_control = nullptr;
        m_focus_request = nullptr;
        m_pressed = true;
        m_dragging = false;
        m_press_handler = m_hover_handler;
        m_press_scroller = m_thumb ? nullptr : m_hover_scroller;
    }
    if (m_pressed && io.MouseDown[0] && !m_dragging && m_press_scroller
        && std::fabs(io.MousePos.y - io.MouseClickedPos[0].y) > drag_threshold_px)
        m_dragging = true;
    if (m_dragging) {
        if (Node* scroller = live_scroller(m_press_scroller))
            scroll_of(*scroller) -= io.MouseDelta.y / m_canvas->scale();
    }
    if (io.MouseReleased[0] && m_pressed) {
        Node* control = m_hover_handler;
        if (!m_dragging && control && control == m_press_handler
            && (control->kind() == NodeKind::toggle
                || (control->kind() == NodeKind::button && control->interactable())))
            m_events.push_back({ ControlEvent::Kind::tap, control, {} });
        m_pressed = false;
        m_dragging = false;
        m_press_handler = nullptr;
        m_press_scroller = nullptr;
    }
    if (io.MouseWheel != 0 && m_hover_scroller)
        scroll_of(*m_hover_scroller) -= io.MouseWheel * wheel_step_units;
}

const NodeRenderer::Target* NodeRenderer::target_at(float x, float y) const
{
    // Under a node that holds the taps nothing is reached.
    auto reachable_end = m_targets.rend() - static_cast<std::ptrdiff_t>(m_first_reachable);
    for (auto it = m_targets.rbegin(); it != reachable_end; ++it) {
        if (it->visible.contains(x, y))
            return &*it;
    }
    return nullptr;
}

const NodeRenderer::ScrollView* NodeRenderer::scroll_view(const Node* node) const
{
    if (!node)
        return nullptr;
    auto found = std::find_if(
        m_scroll_views.begin(), m_scroll_views.end(), [&](const ScrollView& view) { return view.node == node; });
    return found == m_scroll_views.end() ? nullptr : &*found;
}

// A list or panel is reachable when a tap at its centre lands in it, or in a list or panel that scrolls inside it.
bool NodeRenderer::scroll_view_reachable(const ScrollView& view) const
{
    const Target* top = target_at(view.clip.x + view.clip.w / 2, view.clip.y + view.clip.h / 2);
    if (!top)
        return false;
    if (top->node == view.node)
        return true;
    for (const ScrollView* around = scroll_view(top->scroller); around; around = scroll_view(around->outer)) {
        if (around->node == view.node)
            return true;
    }
    return false;
}

bool NodeRenderer::reachable(const Node& control) const
{
    if (auto drawn = m_drawn.find(&control); drawn != m_drawn.end()) {
        const Rect& r = drawn->second;
        const Target* top = target_at(r.x + r.w / 2, r.y + r.h / 2);
        return top && top->handler == &control;
    }
    // Out of sight in a scrolling list or panel, which scrolls to it when it takes the focus.
    for (const Node* around = control.parent(); around; around = around->parent()) {
        if (is_scroller(*around)) {
            const ScrollView* view = scroll_view(around);
            return view && scroll_view_reachable(*view);
        }
    }
    return false;
}

void NodeRenderer::scroll_with_keys(const Node* focused, int lines, int pages)
{
    // The list around the focused control, else the one under the pointer, else the topmost one a tap reaches.
    const ScrollView* view = nullptr;
    if (focused) {
        auto target
            = std::find_if(m_targets.begin(), m_targets.end(), [&](const Target& t) { return t.node == focused; });
        if (target != m_targets.end())
            view = scroll_view(target->scroller);
    }
    if (!view)
        view = scroll_view(m_hover_scroller);
    for (auto it = m_scroll_views.rbegin(); !view && it != m_scroll_views.rend(); ++it) {
        if (it->scrolls() && scroll_view_reachable(*it))
            view = &*it;
    }
    // One whose content fits hands the keys to the one around it.
    while (view && !view->scrolls())
        view = scroll_view(view->outer);
    if (view)
        m_scroll[view->node]
            += static_cast<float>(lines) * wheel_step_units + static_cast<float>(pages) * view->view * page_share;
}

void NodeRenderer::reveal(Node& root, const Rect& root_units, const Node& node)
{
    // The chain from the root down to the node, each link's rectangle placed as if nothing were scrolled.
    std::vector<const Node*> chain;
    for (const Node* at = &node; at != &root; at = at->parent())
        chain.push_back(at);
    chain.push_back(&root);
    std::reverse(chain.begin(), chain.end());
    std::vector<Rect> rects { root_units };
    for (std::size_t i = 1; i < chain.size(); ++i) {
        const Node& parent = *chain[i - 1];
        if (parent.kind() != NodeKind::list) {
            rects.push_back(place(*chain[i], rects.back()));
            continue;
        }
        ListPlacement rows = place_rows(parent, rects.back());
        auto row = std::find_if(rows.rows.begin(), rows.rows.end(), [&](auto& r) { return r.first == chain[i]; });
        if (row == rows.rows.end())
            return; // a hidden row
        rects.push_back(row->second);
    }
    // Innermost first: scrolling an outer list or panel moves an inner one and the node together.
    const Rect& wanted = rects.back();
    float scrolled_inside = 0;
    for (std::size_t i = chain.size() - 1; i-- > 0;) {
        if (!is_scroller(*chain[i]))
            continue;
        float top = wanted.y - scrolled_inside - rects[i].y;
        float& scroll = scroll_of(*chain[i]);
        if (top + wanted.h - scroll > rects[i].h)
            scroll = top + wanted.h - rects[i].h;
        if (top < scroll)
            scroll = top;
        scrolled_inside += scroll;
    }
}

Rect NodeRenderer::thumb_rect(const ScrollView& view, float scroll) const
{
    // Its length is the share in view, its place how far down the view is.
    float scale = m_canvas->scale();
    const Rect& px = view.clip;
    float width = std::max(2.0f, 3 * scale);
    float length = std::max(24 * scale, px.h * view.view / view.content);
    float travel = px.h - length;
    float top = px.y + travel * std::clamp(scroll / (view.content - view.view), 0.0f, 1.0f);
    return { px.right() - width - 2 * scale, top, width, length };
}

void NodeRenderer::track_thumb()
{
    ImGuiIO& io = ImGui::GetIO();
    float x = io.MousePos.x;
    float y = io.MousePos.y;
    if (io.MouseClicked[0]) {
        m_thumb = nullptr;
        const Target* top = target_at(x, y);
        for (auto it = m_scroll_views.rbegin(); it != m_scroll_views.rend(); ++it) {
            if (!it->scrolls())
                continue;
            Rect thumb = thumb_rect(*it, m_scroll[it->node]);
            float grab = thumb_grab_units * m_canvas->scale();
            Rect grab_area { it->clip.right() - grab, thumb.y, grab, thumb.h };
            // Only a bar the press reaches: none under a sheet or popup.
            bool reached = top && (top->node == it->node || top->scroller == it->node);
            if (grab_area.contains(x, y) && reached) {
                m_thumb = it->node;
                m_thumb_press_y = y;
                m_thumb_press_scroll = m_scroll[it->node];
                break;
            }
        }
    }
    if (!m_thumb)
        return;
    const ScrollView* view = scroll_view(m_thumb);
    if (!view || !io.MouseDown[0]) {
        m_thumb = nullptr;
        return;
    }
    // The thumb follows the pointer: its whole travel is the whole of what is out of view.
    float travel = view->clip.h - thumb_rect(*view, 0).h;
    if (travel > 0)
        m_scroll[m_thumb] = m_thumb_press_scroll + (y - m_thumb_press_y) * (view->content - view->view) / travel;
}

void NodeRenderer::draw_focus_ring(const Rect& px, float radius, float alpha)
{
    // The keyboard's focus: a ring of 2 units in the accent colour.
    ImGui::GetWindowDrawList()->AddRect(
        top_left(px), bottom_right(px), rgba(focus_border, alpha), radius, 0, std::max(1.0f, 2 * m_canvas->scale()));
}

bool NodeRenderer::is_focused_control(const Node& node) const
{
    return &node == m_focused_control && node.serial() == m_focused_control_serial;
}

void NodeRenderer::draw_node(Node& node, const Rect& px, const Walk& walk)
{
    if (node.kind() == NodeKind::button || node.kind() == NodeKind::toggle) {
        if (&node == m_focus_request) {
            // The field being edited, if any, lets the keys go.
            m_focus_request = nullptr;
            m_focused_control = &node;
            m_focused_control_serial = node.serial();
            ImGui::ClearActiveID();
            m_focused_node = nullptr;
            m_focused_input.reset();
        }
        if (is_focused_control(node))
            m_focused_control_drawn = true;
    }
    Look look = Look::plain;
    if (node.kind() == NodeKind::button && node.interactable() && m_hover_handler == &node && !m_dragging)
        look = m_pressed && m_press_handler == &node ? Look::pressed : m_pressed ? Look::plain : Look::hovered;
    switch (node.kind()) {
    case NodeKind::panel:
    case NodeKind::list:
    case NodeKind::button:
        draw_surface(node, px, walk.alpha, look);
        break;
    case NodeKind::image:
        draw_surface(node, px, walk.alpha, Look::plain);
        break;
    case NodeKind::label:
    case NodeKind::label_plain:
        // A label may sit on its own surface, as a note that shows for a moment does.
        draw_surface(node, px, walk.alpha, Look::plain);
        draw_label(node, px, walk.alpha);
        break;
    case NodeKind::toggle:
        draw_surface(node, px, walk.alpha, Look::plain);
        draw_toggle(node, px, walk.alpha);
        break;
    case NodeKind::input:
        draw_input(node, px, walk);
        break;
    case NodeKind::item_template:
        break;
    }
    if (is_focused_control(node)) {
        float radius = node.style.role == "pill" ? px.h / 2 : node.style.radius * m_canvas->scale();
        draw_focus_ring(px, radius, walk.alpha);
    }
}

void NodeRenderer::draw_surface(const Node& node, const Rect& px, float alpha, Look look)
{
    ImDrawList* draw = ImGui::GetWindowDrawList();
    float radius = node.style.role == "pill" ? px.h / 2 : node.style.radius * m_canvas->scale();
    if (node.style.background.a > 0) {
        ImU32 fill = rgba(node.style.background, alpha);
        if (radius == 0 && ((fill >> IM_COL32_A_SHIFT) & 0xFF) == 0xFF)
            m_fills.add(*draw, px, fill);
        else
            fill_rounded_rect(*draw, top_left(px), bottom_right(px), fill, radius);
    }
    if (node.picture())
        draw_picture(node, px, alpha);
    if (node.style.border.a > 0)
        draw->AddRect(top_left(px), bottom_right(px), rgba(node.style.border, alpha), radius, 0, 1.0f);
    // Hovered a little lighter, pressed darker.
    if (look == Look::hovered)
        fill_rounded_rect(*draw, top_left(px), bottom_right(px), IM_COL32(255, 255, 255, 22), radius);
    else if (look == Look::pressed)
        fill_rounded_rect(*draw, top_left(px), bottom_right(px), IM_COL32(0, 0, 0, 46), radius);
}

void NodeRenderer::draw_scroll_bar(const ScrollView& view, float scroll)
{
    // A thin bar at the right edge.
    Rect thumb = thumb_rect(view, scroll);
    ImGui::GetWindowDrawList()->AddRectFilled(
        top_left(thumb), bottom_right(thumb), rgba(secondary_text, 0.5f), thumb.w / 2);
}

void NodeRenderer::draw_picture(const Node& node, const Rect& px, float alpha)
{
    SDL_Texture* texture = m_textures.get(node.picture(), px.w, px.h);
    if (!texture)
        return;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    ImU32 tint = rgba(node.color, alpha);
    ImTextureID id = static_cast<ImTextureID>(texture);
    if (node.rotation == 0) {
        draw->AddImage(id, top_left(px), bottom_right(px), { 0, 0 }, { 1, 1 }, tint);
        return;
    }
    // Turned about the node's pivot, counter-clockwise on screen for positive degrees.
    float pivot_x = px.x + node.anchor.x * px.w;
    float pivot_y = px.y + node.anchor.y * px.h;
    float radians = node.rotation * 3.14159265f / 180.0f;
    float c = std::cos(radians);
    float s = std::sin(radians);
    auto turn = [&](float x, float y) {
        float dx = x - pivot_x;
        float dy = y - pivot_y;
        return ImVec2 { pivot_x + dx * c + dy * s, pivot_y - dx * s + dy * c };
    };
    draw->AddImageQuad(id, turn(px.x, px.y), turn(px.right(), px.y), turn(px.right(), px.bottom()),
        turn(px.x, px.bottom()), { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 }, tint);
}

void NodeRenderer::fit_runs(std::vector<TextRun>& runs, float width_px)
{
    // Faces come in whole pixels, so a size is tried a pixel smaller until the line fits, down to a floor that
    // stays readable.
    constexpr float smallest_share = 0.6f;
    float scale = m_canvas->scale();
    auto line_width = [&](float factor) {
        float width = 0;
        for (const TextRun& run : runs) {
            ImFont* font = m_fonts.pick(run.bold, run.size * factor * scale, run.text);
            std::string codes;
            std::string_view text = m_fonts.drawn_text(font, run.text, codes);
            width += font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, text.data(), text.data() + text.size()).x;
        }
        return width;
    };
    float largest = 0;
    for (const TextRun& run : runs)
        largest = std::max(largest, run.size * scale);
    if (largest <= 0)
        return;
    float full = line_width(1);
    if (full <= width_px + 0.5f)
        return;
    // From the share the line is too wide by, so that few faces are made on the way.
    float factor = std::max(smallest_share, width_px / full);
    while (factor > smallest_share && line_width(factor) > width_px + 0.5f)
        factor -= 1 / largest;
    for (TextRun& run : runs)
        run.size *= std::max(factor, smallest_share);
}

void NodeRenderer::draw_label(const Node& node, const Rect& px, float alpha)
{
    if (node.text().empty())
        return;
    float scale = m_canvas->scale();
    std::vector<TextRun> runs = label_runs(node);
    if (node.style.fit && node.text().find('\n') == std::string::npos)
        fit_runs(runs, px.w);

    // Words placed on lines no wider than the label; a word wider than a line stays whole.
    struct Piece {
        std::string_view text;
        const TextRun* run;
        ImFont* font;
        float px_size;
        float x;
        float width;
        bool space;
    };
    struct Line {
        std::vector<Piece> pieces;
        float width = 0; // without trailing spaces
        float ascent = 0;
        float height = 0;
    };
    std::vector<Line> lines(1);
    // The runs' texts that their faces draw under other codes, which the pieces point into.
    std::vector<std::string> drawn(runs.size());
    float cursor = 0;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const TextRun& run = runs[r];
        ImFont* font = m_fonts.pick(run.bold, run.size * scale, run.text);
        // Drawn at the size it was rasterised at, never resampled.
        float size = font->FontSize;
        std::string_view rest = m_fonts.drawn_text(font, run.text, drawn[r]);
        while (!rest.empty()) {
            if (rest.front() == '\n') {
                lines.emplace_back();
                cursor = 0;
                rest.remove_prefix(1);
                continue;
            }
            bool space = rest.front() == ' ';
            std::size_t end = space ? rest.find_first_not_of(' ') : rest.find_first_of(" \n");
            std::string_view word = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view {} : rest.substr(end);
            float width = font->CalcTextSizeA(size, FLT_MAX, 0, word.data(), word.data() + word.size()).x;
            if (!space && cursor > 0 && cursor + width > px.w + 0.5f) {
                lines.emplace_back();
                cursor = 0;
            }
            if (space && cursor == 0 && lines.size() > 1)
                continue;
            Line& line = lines.back();
            line.pieces.push_back({ word, &run, font, size, cursor, width, space });
            cursor += width;
            if (!space)
                line.width = cursor;
            line.ascent = std::max(line.ascent, font->Ascent * size / font->FontSize);
            line.height = std::max(line.height, size * line_spacing);
        }
    }
    float total = 0;
    for (auto& line : lines) {
        if (line.height == 0)
            line.height = node.style.font_size * scale * line_spacing;
        total += line.height;
    }
    ImDrawList* draw = ImGui::GetWindowDrawList();
    float y = std::max(px.y, px.y + (px.h - total) / 2);
    for (auto& line : lines) {
        float x = px.x;
        if (node.style.align == "center")
            x += (px.w - line.width) / 2;
        else if (node.style.align == "right")
            x += px.w - line.width;
        float baseline = y + (line.height - line.ascent * line_spacing) / 2 + line.ascent;
        for (auto& piece : line.pieces) {
            if (piece.space)
                continue;
            float ascent = piece.font->Ascent * piece.px_size / piece.font->FontSize;
            platform::Color color = node.color;
            if (auto& own = piece.run->color)
                color = { own->r, own->g, own->b, own->a * node.color.a };
            draw->AddText(piece.font, piece.px_size, { std::round(x + piece.x), std::round(baseline - ascent) },
                rgba(color, alpha), piece.text.data(), piece.text.data() + piece.text.size());
        }
        y += line.height;
    }
}

ImFont* NodeRenderer::input_font(const Node& node, float font_px)
{
    m_fonts.pick(node.style.bold, font_px, node.style.placeholder, Fonts::Use::typed);
    // A secret field shows its characters as asterisks.
    return m_fonts.pick(node.style.bold, font_px,
        node.style.secret ? std::string_view("*") : std::string_view(node.text()), Fonts::Use::typed);
}

void NodeRenderer::note_text(const Node& root, const Canvas& canvas)
{
    float scale = canvas.scale();
    root.for_each([&](const Node& node) {
        if (!node.active() || node.kind() == NodeKind::item_template)
            return platform::Visit::skip_children;
        if (node.kind() == NodeKind::label || node.kind() == NodeKind::label_plain) {
            for (auto& run : label_runs(node))
                m_fonts.pick(run.bold, run.size * scale, run.text);
        } else if (node.kind() == NodeKind::input) {
            input_font(node, node.style.font_size * scale);
        }
        return platform::Visit::children;
    });
}

void NodeRenderer::draw_toggle(const Node& node, const Rect& px, float alpha)
{
    // A check box at the left edge, centred on the row; the toggle's own labels sit beside it.
    float scale = m_canvas->scale();
    float side = std::min(px.h, 22 * scale);
    ImVec2 min { px.x, px.y + (px.h - side) / 2 };
    ImVec2 max { min.x + side, min.y + side };
    ImDrawList* draw = ImGui::GetWindowDrawList();
    float radius = 6 * scale;
    if (node.on()) {
        draw->AddRectFilled(min, max, rgba(violet, alpha), radius);
        ImVec2 points[] = { { min.x + side * 0.25f, min.y + side * 0.52f },
            { min.x + side * 0.43f, min.y + side * 0.70f }, { min.x + side * 0.76f, min.y + side * 0.32f } };
        draw->AddPolyline(points, 3, rgba(white, alpha), 0, std::max(1.5f, 2.2f * scale));
    } else {
        draw->AddRectFilled(min, max, rgba(input_fill, alpha), radius);
        draw->AddRect(min, max, rgba(input_border, alpha), radius, 0, std::max(1.0f, 1.5f * scale));
    }
}

void NodeRenderer::draw_input(Node& node, const Rect& px, const Walk& walk)
{
    float scale = m_canvas->scale();
    float font_px = node.style.font_size * scale;
    ImFont* font = input_font(node, font_px);
    float radius = node.style.radius * scale;
    platform::Color fill = node.style.background.a > 0 ? node.style.background : input_fill;
    platform::Color border = node.style.border.a > 0 ? node.style.border : input_border;

    ImGuiIO& io = ImGui::GetIO();
    // By serial, not address: a field made where a focused one was freed must not inherit its focus and keys.
    ImGui::PushID(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(node.serial())));
    // A press on something drawn over this field is not a press on the field, and it ends the editing.
    bool covered = io.MouseClicked[0] && m_hover_handler != &node;
    if (covered && ImGui::GetActiveID() == ImGui::GetID("##input"))
        ImGui::ClearActiveID();
    bool saved_click = io.MouseClicked[0];
    if (covered)
        io.MouseClicked[0] = false;

    ImGui::PushFont(font);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, { 12 * scale, std::max(0.0f, (px.h - font->FontSize) / 2) });
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, radius);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, rgba(fill, walk.alpha));
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, rgba(fill, walk.alpha));
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, rgba(fill, walk.alpha));
    ImGui::PushStyleColor(ImGuiCol_Text, rgba(node.color, walk.alpha));
    ImGui::PushStyleColor(ImGuiCol_TextDisabled, rgba(secondary_text, walk.alpha));
    ImGui::PushStyleColor(ImGuiCol_TextSelectedBg, rgba({ violet.r, violet.g, violet.b, 0.55f }, walk.alpha));

    ImGui::SetCursorScreenPos(top_left(px));
    ImGui::SetNextItemWidth(px.w);
    InputContext context { &node, m_pass == Pass::draw };
    ImGuiInputTextFlags flags = ImGuiInputTextFlags_CallbackAlways;
    if (node.style.secret)
        flags |= ImGuiInputTextFlags_Password;
    if (node.integer_only)
        flags |= ImGuiInputTextFlags_CallbackCharFilter;
    std::string text = node.text();
    if (&node == m_focus_request) {
        ImGui::SetKeyboardFocusHere();
        m_focus_request = nullptr;
    }
    bool changed
        = ImGui::InputTextWithHint("##input", node.style.placeholder.c_str(), &text, flags, input_callback, &context);
    bool focused = ImGui::IsItemActive();

    ImGui::PopStyleColor(6);
    ImGui::PopStyleVar(3);
    ImGui::PopFont();
    ImGui::PopID();
    io.MouseClicked[0] = saved_click;

    // Several characters may arrive in one frame, so the minus sign's place is checked on the whole text.
    if (changed && node.integer_only)
        text = integer_text(text);
    if (changed && node.style.max_length > 0)
        text = first_characters(text, static_cast<std::size_t>(node.style.max_length));
    if (changed && text != node.text())
        m_events.push_back({ ControlEvent::Kind::text, &node, text });
    if (focused) {
        draw_focus_ring(px, radius, walk.alpha);
        Keypad keypad = node.integer_only ? Keypad::digits : node.style.decimal ? Keypad::decimal : Keypad::text;
        m_focused_input = EditedField { px, keypad, node.style.secret, node.text() };
        m_focused_node = &node;
        m_focused_control = nullptr;
    } else {
        ImGui::GetWindowDrawList()->AddRect(top_left(px), bottom_right(px), rgba(border, walk.alpha), radius, 0, 1.0f);
    }
}

}
