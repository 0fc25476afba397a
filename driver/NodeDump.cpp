// What a dump prints of a node; fields that do not apply to its kind are left out.
#include "driver/NodeDump.h"

#include <algorithm>

namespace driver {

using platform::Node;
using platform::NodeKind;

// A label's index among the text labels of its row or item template, or -1 outside them.
static int label_index(Node& label)
{
    // The walk starts at the parent and stops at the nearest ancestor that is an item template or
    // a direct child of a list, so with nested lists the innermost row does the numbering.
    for (Node* n = label.parent(); n; n = n->parent()) {
        bool row = n->parent() && n->parent()->kind() == NodeKind::list;
        if (row || n->kind() == NodeKind::item_template) {
            auto labels = n->text_labels();
            auto it = std::find(labels.begin(), labels.end(), &label);
            // The index counts from 0 in the order text_labels gives, so the third label found
            // gets 2.
            return it == labels.end() ? -1 : static_cast<int>(it - labels.begin());
        }
    }
    return -1;
}

// The object keeps its keys in the order they are assigned, so moving a statement here changes the
// printed line.
nlohmann::ordered_json describe_node(Node& node, const Secrets& secrets)
{
    nlohmann::ordered_json out;
    NodeKind kind = node.kind();
    out["path"] = node.path();
    out["kind"] = std::string(platform::kind_name(kind));
    out["active"] = node.active();
    out["shown"] = node.shown();
    // Text of a node styled as secret goes through the mask, so six bytes print as <hidden:6>
    // unless secrets are shown.
    if (kind == NodeKind::label || kind == NodeKind::label_plain || kind == NodeKind::input)
        out["text"] = node.style.secret ? secrets.mask(node.text()) : node.text();
    out["color"] = { node.color.r, node.color.g, node.color.b, node.color.a };
    if (kind == NodeKind::button || kind == NodeKind::input)
        out["interactable"] = node.interactable();
    if (kind == NodeKind::toggle)
        out["on"] = node.on();
    out["pos"] = { node.position.x, node.position.y };
    out["rot"] = node.rotation;
    // An image node has the key even without a picture, as null; other kinds get it only when they
    // carry one.
    if (kind == NodeKind::image)
        out["image"]
            = node.picture() ? nlohmann::ordered_json(node.picture()->source) : nlohmann::ordered_json(nullptr);
    else if (node.picture())
        out["image"] = node.picture()->source;
    if (!node.bound_fields.empty())
        out["fields"] = node.bound_fields;
    if (!node.operations.empty()) {
        nlohmann::ordered_json ops = nlohmann::ordered_json::array();
        for (auto& op : node.operations)
            ops.push_back(op.qualified());
        out["ops"] = ops;
    }
    // Only the label kind is numbered; a label_plain prints its text but no index.
    if (kind == NodeKind::label) {
        if (int index = label_index(node); index >= 0)
            out["label"] = index;
    }
    return out;
}

}
