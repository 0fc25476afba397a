// UI nodes.
#include "platform/ui/Node.h"

#include <atomic>

namespace platform {

// Builds and walks the node tree. A parent owns its children, while each child keeps a raw pointer
// back and its own place in the list; add_child sets both, and the removing methods reset them
// before they hand ownership to the caller. shown() and path() climb the parent links, while
// find() and text_labels() walk down with for_each. Setting a text or a toggle to the value it
// already has runs no handlers.
std::string_view kind_name(NodeKind kind)
{
    switch (kind) {
    case NodeKind::panel:
        return "panel";
    case NodeKind::label:
        return "label";
    case NodeKind::label_plain:
        return "label-plain";
    case NodeKind::input:
        return "input";
    case NodeKind::button:
        return "button";
    case NodeKind::toggle:
        return "toggle";
    case NodeKind::image:
        return "image";
    case NodeKind::list:
        return "list";
    case NodeKind::item_template:
        return "template";
    }
    return "panel";
}

namespace {

std::uint64_t next_serial()
{
    static std::atomic<std::uint64_t> last { 0 };
    return ++last;
}

}

Node::Node(NodeKind kind, std::string name) : m_kind(kind), m_name(std::move(name)), m_serial(next_serial()) { }

bool Node::shown() const
{
    // One inactive ancestor, or a template anywhere on the way up, is enough to hide the node.
    for (const Node* node = this; node; node = node->m_parent) {
        if (!node->m_active || node->m_kind == NodeKind::item_template)
            return false;
    }
    return true;
}

void Node::set_text(std::string text)
{
    // This also ends the recursion when a change handler sets the same text again.
    if (text == m_text)
        return;
    m_text = std::move(text);
    if (m_kind == NodeKind::input)
        on_text_changed.run(m_text);
}

void Node::set_on(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    on_toggle_changed.run(m_on);
}

Node& Node::add_child(std::unique_ptr<Node> child)
{
    ++s_child_steps;
    child->m_parent = this;
    child->m_index = m_children.size();
    m_children.push_back(std::move(child));
    return *m_children.back();
}

std::unique_ptr<Node> Node::remove_child(Node& child)
{
    if (child.m_parent != this)
        return nullptr;
    // The kept index equals the child's position, so no search is needed; the loop below restores
    // that rule.
    auto at = m_children.begin() + static_cast<std::ptrdiff_t>(child.m_index);
    std::unique_ptr<Node> removed = std::move(*at);
    m_children.erase(at);
    ++s_child_steps;
    // Closes the gap: taking index 1 out of five children renumbers the old 2, 3 and 4 to 1, 2 and
    // 3, and the step count grows by 4 in all.
    for (std::size_t k = removed->m_index; k < m_children.size(); ++k, ++s_child_steps)
        m_children[k]->m_index = k;
    removed->m_parent = nullptr;
    removed->m_index = 0;
    return removed;
}

std::vector<std::unique_ptr<Node>> Node::remove_children()
{
    std::vector<std::unique_ptr<Node>> removed;
    removed.reserve(m_children.size());
    // Taking from the back leaves no later sibling to renumber, so n children cost n steps.
    while (!m_children.empty()) {
        ++s_child_steps;
        removed.push_back(std::move(m_children.back()));
        m_children.pop_back();
        removed.back()->m_parent = nullptr;
        removed.back()->m_index = 0;
    }
    return removed;
}

Node* Node::find(std::string_view name)
{
    Node* found = nullptr;
    for_each([&](Node& node) {
        // The starting node itself never matches, even when it has the name.
        if (&node == this || node.m_name != name)
            return Visit::children;
        found = &node;
        return Visit::stop;
    });
    return found;
}

std::vector<Node*> Node::text_labels()
{
    std::vector<Node*> labels;
    for_each([&](Node& node) {
        if (&node != this && node.kind() == NodeKind::label)
            labels.push_back(&node);
    });
    return labels;
}

std::string Node::path() const
{
    // The third child of a list "rows" under a root "home" gives "home/rows/#2", whatever its own
    // name.
    std::string own = m_parent && m_parent->m_kind == NodeKind::list ? "#" + std::to_string(m_index) : m_name;
    if (!m_parent)
        return own;
    return m_parent->path() + "/" + own;
}

std::unique_ptr<Node> Node::clone() const
{
    // A copied template becomes an active panel, so that the row can be shown. Change handlers,
    // the busy flag and bound fields are not copied, and the copy has a serial of its own and no
    // parent until it is added.
    NodeKind kind = m_kind == NodeKind::item_template ? NodeKind::panel : m_kind;
    auto copy = std::make_unique<Node>(kind, m_name);
    copy->m_active = m_kind == NodeKind::item_template ? true : m_active;
    copy->m_on = m_on;
    copy->m_interactable = m_interactable;
    copy->m_text = m_text;
    copy->m_picture = m_picture;
    copy->integer_only = integer_only;
    copy->operations = operations;
    copy->color = color;
    copy->position = position;
    copy->size = size;
    copy->anchor = anchor;
    copy->rotation = rotation;
    copy->style = style;
    copy->hosted_controllers = hosted_controllers;
    for (auto& child : m_children)
        copy->add_child(child->clone());
    return copy;
}

}
