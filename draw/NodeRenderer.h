// Draws the node tree of a screen with Dear ImGui and turns the player's pointer and keys into control events.
//
// One build() walks the tree twice: first to place every shown node and find what lies under the pointer (the
// last drawn control or opaque surface there, as a tap lands on what is on top), then to draw and run the
// widgets. Taps, toggles and typed text are not delivered while the tree is walked, since an operation may
// remove the very nodes being walked; they are collected and handed out by take_events().
//
// A tap is a press and a release on the same control without a drag; a drag that starts in a scrolling list or
// panel scrolls it instead, and so does a drag of its scroll bar's thumb. Inputs are Dear ImGui text fields:
// masked when secret, digits only (with a leading minus) when integer-only.
//
// The keyboard's focus rests on an input (Dear ImGui's active field) or on a button or toggle that Tab moved to
// (the renderer's own). Whatever takes the focus is scrolled into view first, so that the control that shows the
// focus is the one the keys reach.
#pragma once

#include "draw/Fonts.h"
#include "draw/Geometry.h"
#include "draw/RichText.h"
#include "draw/SolidFills.h"
#include "draw/TextEntry.h"
#include "draw/Textures.h"
#include "platform/ui/Node.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace gui {

// A control event found while drawing.
struct ControlEvent {
    enum class Kind { tap, text } kind;
    platform::Node* node;
    std::string text; // the input's new text
};

enum class Pass {
    input, // reads the pointer and keys; nothing of it is shown
    draw,  // the frame that is presented; input edges were consumed by the input pass
};

enum class PointerLook { arrow, hand, text };

class NodeRenderer {
public:
    NodeRenderer(Fonts& fonts, Textures& textures, SolidFills& fills);

    // Between ImGui::NewFrame() and ImGui::Render() (or EndFrame() after an input pass).
    void build(platform::Node& root, const Canvas& canvas, Pass pass);
    std::vector<ControlEvent> take_events();
    // Notes the faces and characters the shown text of a tree asks for (outside a pass), so that a new screen's
    // first pass finds them made.
    void note_text(const platform::Node& root, const Canvas& canvas);

    // Where a node was drawn in the last build, in pixels, clipped to what is visible; nullopt if not drawn.
    std::optional<Rect> drawn_rect(const platform::Node& node) const;
    // The focused input (for the on-screen keyboard), its place in pixels, when one is focused.
    const std::optional<EditedField>& focused_input() const { return m_focused_input; }
    // The input, button or toggle focused in the last build; compare it with live nodes only, never follow it.
    const platform::Node* focused_node() const { return m_focused_node ? m_focused_node : m_focused_control; }
    // Gives this control the keyboard focus from the next build on, scrolling the lists and panels around it to
    // bring all of it into view.
    void request_focus(const platform::Node& control);
    // Whether a focus asked for has yet to land: keys meant for the new control would reach the old one.
    bool focus_moving() const { return m_focus_moving != nullptr; }
    // Whether a tap could reach the control as the last build drew it: the topmost surface at its centre is its
    // own. A control scrolled out of sight counts when the list or panel it scrolls in is reachable.
    bool reachable(const platform::Node& control) const;
    // The arrow keys and PageUp/PageDown: scrolls the list or panel around the focused control, else the one under
    // the pointer, else the topmost reachable one, by lines (a wheel's step) and pages (nine tenths of its
    // height); positive is down. focused is compared, never followed.
    void scroll_with_keys(const platform::Node* focused, int lines, int pages);
    PointerLook pointer_look() const { return m_pointer_look; }

private:
    struct Target {
        platform::Node* node;
        Rect visible;
        platform::Node* handler;  // the control that hears a tap here; null for a plain surface
        platform::Node* scroller; // the nearest scrolling list or panel around it
    };
    struct Walk {
        Rect clip;   // pixels
        float alpha; // opacity of the subtree
        platform::Node* handler;
        platform::Node* scroller;
    };

    // The tree is walked twice a build: placing nodes and hit targets, then drawing.
    enum class Stage { placing, drawing };
    void visit(platform::Node& node, const Rect& units, const Walk& walk, Stage stage);
    // Whether an opaque surface drawn after the node covers all it could paint: drawing it would change no pixel.
    bool hidden_under_cover(const platform::Node& node) const;
    void visit_children(platform::Node& node, const Rect& units, const Walk& walk, Stage stage);
    void track_pointer(Pass pass);
    void draw_node(platform::Node& node, const Rect& px, const Walk& walk);
    bool is_focused_control(const platform::Node& node) const;
    // Shrinks the runs of a one-line label that asks to fit, so that the line is no wider than the label.
    void fit_runs(std::vector<TextRun>& runs, float width_px);
    enum class Look { plain, hovered, pressed };
    void draw_surface(const platform::Node& node, const Rect& px, float alpha, Look look);
    // A scrolling list or panel as the last build placed it; node and outer are compared, never followed.
    struct ScrollView {
        const platform::Node* node;
        const platform::Node* outer; // the scrolling list or panel around this one, or null
        Rect clip;                   // pixels in view
        float view;                  // layout units
        float content;               // layout units
        bool scrolls() const { return content > view + 0.5f; }
    };
    const ScrollView* scroll_view(const platform::Node* node) const;
    bool scroll_view_reachable(const ScrollView& view) const;
    // The target a tap at the point lands on, or null.
    const Target* target_at(float x, float y) const;
    // Scrolls the lists and panels around the node so that it is in view, innermost first.
    void reveal(platform::Node& root, const Rect& root_units, const platform::Node& node);
    void track_thumb();
    Rect thumb_rect(const ScrollView& view, float scroll) const;
    void draw_scroll_bar(const ScrollView& view, float scroll);
    void draw_focus_ring(const Rect& px, float radius, float alpha);
    void draw_picture(const platform::Node& node, const Rect& px, float alpha);
    void draw_label(const platform::Node& node, const Rect& px, float alpha);
    void draw_toggle(const platform::Node& node, const Rect& px, float alpha);
    void draw_input(platform::Node& node, const Rect& px, const Walk& walk);
    ImFont* input_font(const platform::Node& node, float font_px);
    float& scroll_of(const platform::Node& container);

    Fonts& m_fonts;
    Textures& m_textures;
    SolidFills& m_fills;
    const Canvas* m_canvas = nullptr;
    Pass m_pass = Pass::draw;

    std::unordered_map<const platform::Node*, Rect> m_drawn;
    // Where each placed node may paint (its clip), in drawing order; and the opaque rectangles among them.
    struct Reach {
        std::size_t order;
        Rect clip;
    };
    struct Cover {
        std::size_t order;
        Rect visible;
    };
    std::unordered_map<const platform::Node*, Reach> m_reach;
    std::vector<Cover> m_covers;
    std::unordered_map<const platform::Node*, float> m_scroll; // layout units scrolled down
    std::vector<ScrollView> m_scroll_views;
    std::vector<Target> m_targets;
    std::size_t m_first_reachable = 0; // targets before it lie under a node that holds the taps
    platform::Node* m_hover_handler = nullptr;
    platform::Node* m_hover_scroller = nullptr;

    // The press in progress; compared with live nodes only, never followed.
    bool m_pressed = false;
    bool m_dragging = false;
    const platform::Node* m_press_handler = nullptr;
    const platform::Node* m_press_scroller = nullptr;
    // The scroll bar whose thumb is held, where the press was and how far it was scrolled then.
    const platform::Node* m_thumb = nullptr;
    float m_thumb_press_y = 0;
    float m_thumb_press_scroll = 0;

    std::vector<ControlEvent> m_events;
    std::optional<EditedField> m_focused_input;
    const platform::Node* m_focused_node = nullptr;
    // The button or toggle Tab moved to; dropped when a build does not draw it.
    const platform::Node* m_focused_control = nullptr;
    std::uint64_t m_focused_control_serial = 0;
    bool m_focused_control_drawn = false;
    const platform::Node* m_focus_request = nullptr;
    const platform::Node* m_reveal = nullptr;
    // The control a focus request is for, until a build shows it focused or the request has had its builds.
    const platform::Node* m_focus_moving = nullptr;
    int m_focus_moving_builds = 0;
    PointerLook m_pointer_look = PointerLook::arrow;
};

}
