// UI nodes: the tree a screen is made of, with every property the controllers and the front ends touch.
//
// One class serves every kind, as the screens need only a handful of properties per kind and the front ends
// draw by kind. A node's own `active` flag is what a controller sets; it is shown only when it and every
// ancestor are active. Positions are in layout units relative to the node's anchor in its parent's rectangle.
#pragma once

#include "platform/sys/Color.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Picture.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform {

class Controller;
class Node;

using PictureRef = std::shared_ptr<const Picture>;

enum class NodeKind { panel, label, label_plain, input, button, toggle, image, list, item_template };

std::string_view kind_name(NodeKind kind);

struct Vec2 {
    float x = 0;
    float y = 0;
    bool operator==(const Vec2&) const = default;
};

// What a control hands to its operation: nothing, a number, a text, or another node (a row's id label).
struct OpArgument {
    enum class Kind { none, number, text, node } kind = Kind::none;
    double number = 0;
    std::string text;
    std::string node_path; // resolved within the control's row, or the screen when not in a row
};

// "Controller.Operation" bound to a control, with its optional argument.
struct OpBinding {
    std::string controller;
    std::string operation;
    OpArgument argument;
    std::string qualified() const { return controller + "." + operation; }
};

// Drawing hints of the layout; controllers never read them.
struct Style {
    float font_size = 15;
    bool bold = false;
    std::string align = "left"; // left, center, right
    Color background { 0, 0, 0, 0 };
    Color border { 0, 0, 0, 0 };
    float radius = 0;
    std::string role; // the look of a control: "primary", "link", "card", "chip", "pill"...
    std::string placeholder;
    bool secret = false; // a password or OTP input: drawn masked, reported as <hidden:N>
    bool scroll = false; // a panel whose children scroll vertically
    int columns = 1;     // a list container: rows side by side per line (a grid when above 1)
    float spacing = 8;   // a list container: gap between its rows and columns, in layout units
    bool main = false;   // a button: what Enter runs in the panel that holds it
    int max_length = 0;  // an input: at most this many characters typed (0: no limit)
    bool fit = false;    // a label of one line: drawn smaller rather than past its right edge
    // An input of an amount: a phone shows its keypad with a decimal point.
    bool decimal = false;
};

// What a walk over the tree does after a node: goes on into its children, passes over them, or ends.
enum class Visit { children, skip_children, stop };

class Node {
public:
    Node(NodeKind kind, std::string name);
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    NodeKind kind() const { return m_kind; }
    const std::string& name() const { return m_name; }
    void set_name(std::string name) { m_name = std::move(name); }
    Node* parent() const { return m_parent; }

    // Shown/hidden.
    bool active() const { return m_active; }
    void set_active(bool active) { m_active = active; }
    bool shown() const;

    // Text of labels, inputs and (through their label child) buttons. Setting an input's text to a different
    // value runs its change handlers, as a player's typing does.
    const std::string& text() const { return m_text; }
    void set_text(std::string text);
    Handlers<const std::string&> on_text_changed;
    bool integer_only = false;

    // Toggles.
    bool on() const { return m_on; }
    void set_on(bool on);
    Handlers<bool> on_toggle_changed;

    // Buttons. A busy button (its request waits for a reply) is not interactable either, whatever its own flag
    // says; it gets that flag back when it stops being busy.
    bool interactable() const { return m_interactable && !m_busy; }
    void set_interactable(bool interactable) { m_interactable = interactable; }
    bool busy() const { return m_busy; }
    void set_busy(bool busy) { m_busy = busy; }
    std::vector<OpBinding> operations;
    // While this node is shown, taps reach only it and what it holds: a panel that slides, or that covers the
    // screen, keeps the controls under it from firing.
    bool holds_taps = false;

    // Images, and the background picture of buttons and panels.
    const std::shared_ptr<const Picture>& picture() const { return m_picture; }
    void set_picture(std::shared_ptr<const Picture> picture) { m_picture = std::move(picture); }

    Color color { 1, 1, 1, 1 };
    Vec2 position;      // relative to the anchor
    Vec2 size;          // layout units; 0 means the parent's extent on that axis
    Vec2 anchor;        // 0..1 of the parent rectangle: where position 0,0 sits, and the node's own pivot
    float rotation = 0; // degrees about the axis perpendicular to the screen
    Style style;

    // The "Controller.field" names bound to this node, for dumps and @-lookups.
    std::vector<std::string> bound_fields;
    // The controller kinds the layout hosts on this node; on an item template, those of each row.
    std::vector<std::string> hosted_controllers;

    // Children.
    const std::vector<std::unique_ptr<Node>>& children() const { return m_children; }
    Node& add_child(std::unique_ptr<Node> child);
    // Takes one child out; the children after it move up one place.
    std::unique_ptr<Node> remove_child(Node& child);
    // Takes every child out at once, last first, as a list is emptied before it is filled again.
    std::vector<std::unique_ptr<Node>> remove_children();
    // The node's place among its parent's children, kept with the node so that no look-up walks its siblings.
    std::size_t index() const { return m_index; }
    // A number no other node of this run has had: it tells a node from one made later at the same address.
    std::uint64_t serial() const { return m_serial; }
    // The first descendant with the name, depth first, or null.
    Node* find(std::string_view name);
    // The text labels (rich-text kind) of this subtree in tree order: the labels a row's controllers address by
    // index.
    std::vector<Node*> text_labels();
    // The path from the screen root, names joined by "/", list rows as "#K".
    std::string path() const;

    // Visits this node, then its descendants depth first in layout order (a parent before its children). A
    // visitor that returns a Visit can pass over a node's children or end the walk; one that returns nothing
    // sees every node.
    template<class Visitor>
    void for_each(Visitor&& visitor)
    {
        walk(*this, visitor);
    }
    template<class Visitor>
    void for_each(Visitor&& visitor) const
    {
        walk(*this, visitor);
    }

    // How many child entries adding, removing and renumbering children has touched since the program started.
    // Tests read it to tell work that grows with the rows from work that grows with their square.
    static std::uint64_t child_steps() { return s_child_steps; }

    // A deep copy. Copying an item template yields a panel: a row to place into a list container.
    std::unique_ptr<Node> clone() const;

private:
    // False when the visitor ended the walk.
    template<class Self, class Visitor>
    static bool walk(Self& node, Visitor& visitor)
    {
        Visit next = Visit::children;
        if constexpr (std::is_void_v<std::invoke_result_t<Visitor&, Self&>>)
            visitor(node);
        else
            next = visitor(node);
        if (next == Visit::stop)
            return false;
        if (next == Visit::children) {
            for (auto& child : node.m_children) {
                if (!walk(static_cast<Self&>(*child), visitor))
                    return false;
            }
        }
        return true;
    }

    NodeKind m_kind;
    std::string m_name;
    Node* m_parent = nullptr;
    std::size_t m_index = 0;
    std::uint64_t m_serial;
    bool m_active = true;
    bool m_on = false;
    bool m_interactable = true;
    bool m_busy = false;
    std::string m_text;
    std::shared_ptr<const Picture> m_picture;
    std::vector<std::unique_ptr<Node>> m_children;

    static inline std::uint64_t s_child_steps = 0;
};

}
