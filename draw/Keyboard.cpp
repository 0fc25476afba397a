// Tab order and the main action, both in layout order.
#include "draw/Keyboard.h"

#include <algorithm>
#include <vector>

namespace gui {

using platform::Node;
using platform::NodeKind;

namespace {

// Shown nodes in layout order (a parent before its children).
void shown_nodes(Node& root, std::vector<Node*>& out)
{
    root.for_each([&](Node& node) {
        if (!node.active() || node.kind() == NodeKind::item_template)
            return platform::Visit::skip_children;
        out.push_back(&node);
        return platform::Visit::children;
    });
}

bool holds(const Node& outer, const Node* inner)
{
    for (; inner; inner = inner->parent()) {
        if (inner == &outer)
            return true;
    }
    return false;
}

}

bool takes_focus(const Node& node)
{
    return node.kind() == NodeKind::input || node.kind() == NodeKind::toggle
        || (node.kind() == NodeKind::button && node.interactable());
}

Node* next_control(Node& root, const Node* focused, TabDirection direction, const Reachable& reachable)
{
    std::vector<Node*> nodes;
    shown_nodes(root, nodes);
    if (nodes.empty())
        return nullptr;
    bool forward = direction == TabDirection::forward;
    // From the focused node (a control gone out of reach still marks the place), else from the edge.
    auto at = std::find(nodes.begin(), nodes.end(), focused);
    std::size_t count = nodes.size();
    std::size_t start = at == nodes.end() ? (forward ? count - 1 : 0) : static_cast<std::size_t>(at - nodes.begin());
    for (std::size_t step = 1; step <= count; ++step) {
        Node* node = nodes[forward ? (start + step) % count : (start + count - step) % count];
        // Reach is asked last: it is the costly test.
        if (takes_focus(*node) && reachable(*node))
            return node;
    }
    return nullptr;
}

Node* main_action(Node& root, const Node* focused, const Reachable& reachable)
{
    std::vector<Node*> nodes;
    shown_nodes(root, nodes);
    auto is_main = [&](const Node* n) { return n->kind() == NodeKind::button && n->style.main && reachable(*n); };
    auto is_usable_main = [&](const Node* n) { return is_main(n) && n->interactable(); };
    auto at = std::find(nodes.begin(), nodes.end(), focused);
    if (at == nodes.end()) {
        auto first = std::find_if(nodes.begin(), nodes.end(), is_usable_main);
        return first == nodes.end() ? nullptr : *first;
    }
    // The focused node is in the tree, so it and its parents may be followed.
    if ((*at)->kind() != NodeKind::input)
        return takes_focus(**at) && reachable(**at) ? *at : nullptr;
    // Up to the screen's own panels: a panel of another form is not the one being filled in.
    for (const Node* panel = (*at)->parent(); panel && panel != &root; panel = panel->parent()) {
        if (std::none_of(nodes.begin(), nodes.end(), [&](const Node* n) { return holds(*panel, n) && is_main(n); }))
            continue;
        // This panel's form is the one being filled in: while its main action cannot be used (its request waits
        // for the reply), Enter runs nothing rather than the action of a form around it.
        auto in_panel = [&](const Node* n) { return holds(*panel, n) && is_usable_main(n); };
        if (auto after = std::find_if(at, nodes.end(), in_panel); after != nodes.end())
            return *after;
        if (auto first = std::find_if(nodes.begin(), at, in_panel); first != at)
            return *first;
        return nullptr;
    }
    return nullptr;
}

}
