// Draws the node tree of a screen with Dear ImGui and turns the player's pointer and keys into control events.
//
// One build() walks the tree twice: first to place every shown node and find what lies under the pointer (the
// last drawn control or opaque surface there, as a tap lands on what is on top), then to draw and run the
// widgets. Taps, toggles and typed text are not delivered while the tree is walked, since an operation may
// remove the very nodes being walked; they are collected and handed out by take_events().
//
// A tap is a press and a release on the same control without a drag; a drag that starts in a scrolling list or
// panel scrolls it instead. Inputs are Dear ImGui text fields: masked when secret, digits only (with a leading
// minus) when integer-only.
#pragma once

#include "gui/Fonts.h"
#include "gui/Geometry.h"
#include "gui/SolidFills.h"
#include "gui/Textures.h"
#include "platform/ui/Node.h"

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
    // The focused input's rectangle (for the on-screen keyboard), when one is focused.
    std::optional<Rect> focused_input() const { return m_focused_input; }
    // The input focused in the last build; compare it with live nodes only, never follow it.
    const platform::Node* focused_node() const { return m_focused_node; }
    // Gives this input the keyboard focus from the next build on.
    void request_focus(const platform::Node& input) { m_focus_request = &input; }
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
    enum class Look { plain, hovered, pressed };
    void draw_surface(const platform::Node& node, const Rect& px, float alpha, Look look);
    void draw_scroll_bar(const Rect& px, float scroll, float view, float content);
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
    std::vector<Target> m_targets;
    std::size_t m_first_reachable = 0; // targets before it lie under a node that holds the taps
    platform::Node* m_hover_handler = nullptr;
    platform::Node* m_hover_scroller = nullptr;

    // The press in progress; compared with live nodes only, never followed.
    bool m_pressed = false;
    bool m_dragging = false;
    const platform::Node* m_press_handler = nullptr;
    const platform::Node* m_press_scroller = nullptr;

    std::vector<ControlEvent> m_events;
    std::optional<Rect> m_focused_input;
    const platform::Node* m_focused_node = nullptr;
    const platform::Node* m_focus_request = nullptr;
    PointerLook m_pointer_look = PointerLook::arrow;
};

}
