// Tab order and the main action, both in layout order.
#include "gui/Keyboard.h"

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

Node* next_input(Node& root, const Node* focused, TabDirection direction)
{
    std::vector<Node*> nodes;
    shown_nodes(root, nodes);
    std::vector<Node*> inputs;
    std::copy_if(
        nodes.begin(), nodes.end(), std::back_inserter(inputs), [](Node* n) { return n->kind() == NodeKind::input; });
    if (inputs.empty())
        return nullptr;
    auto at = std::find(inputs.begin(), inputs.end(), focused);
    bool forward = direction == TabDirection::forward;
    if (at == inputs.end())
        return forward ? inputs.front() : inputs.back();
    auto index = static_cast<std::size_t>(at - inputs.begin());
    std::size_t count = inputs.size();
    return inputs[forward ? (index + 1) % count : (index + count - 1) % count];
}

Node* main_action(Node& root, const Node* focused)
{
    std::vector<Node*> nodes;
    shown_nodes(root, nodes);
    auto is_main = [](const Node* n) { return n->kind() == NodeKind::button && n->style.main && n->interactable(); };
    auto at = std::find(nodes.begin(), nodes.end(), focused);
    if (at == nodes.end()) {
        auto first = std::find_if(nodes.begin(), nodes.end(), is_main);
        return first == nodes.end() ? nullptr : *first;
    }
    // The focused input is in the tree, so its parents may be followed.
    // Up to the screen's own panels: a panel of another form is not the one being filled in.
    for (const Node* panel = (*at)->parent(); panel && panel != &root; panel = panel->parent()) {
        auto in_panel = [&](const Node* n) { return is_main(n) && holds(*panel, n); };
        if (auto after = std::find_if(at, nodes.end(), in_panel); after != nodes.end())
            return *after;
        if (auto first = std::find_if(nodes.begin(), at, in_panel); first != at)
            return *first;
    }
    return nullptr;
}

}
