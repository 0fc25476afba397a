// Busy controls of a waiting request.
#include "platform/ui/BusyControls.h"

#include "platform/ui/Controller.h"
#include "platform/ui/ScreenHost.h"

#include <algorithm>
#include <utility>

namespace platform {

// Counts the holds on a set of operations and keeps the controls bound to them busy while that
// count is above zero. The first hold walks the screen's tree and marks the matches, later ones
// only add to the count, and the last release frees the same nodes that were marked.
BusyControls::BusyControls(std::initializer_list<const char*> operations)
    : m_operations(operations.begin(), operations.end())
{ }

static void collect_controls(Node& root, const std::vector<std::string>& operations, std::vector<Node*>& found)
{
    root.for_each([&](Node& node) {
        if (node.kind() == NodeKind::item_template)
            return Visit::skip_children;
        for (const OpBinding& binding : node.operations) {
            if (std::find(operations.begin(), operations.end(), binding.qualified()) != operations.end()) {
                found.push_back(&node);
                // One match is enough: going on could collect a control with two listed operations
                // twice.
                break;
            }
        }
        return Visit::children;
    });
}

BusyControls::Hold BusyControls::hold(Controller& owner)
{
    if (m_holds++ == 0) {
        if (Node* root = owner.screen().root())
            collect_controls(*root, m_operations, m_controls);
        for (Node* control : m_controls)
            control->set_busy(true);
    }
    return Hold(this);
}

void BusyControls::release()
{
    if (--m_holds > 0)
        return;
    for (Node* control : m_controls)
        control->set_busy(false);
    m_controls.clear();
}

// The source is left with null, so its destructor releases nothing and a moved hold still counts
// once.
BusyControls::Hold::Hold(Hold&& other) noexcept : m_owner(std::exchange(other.m_owner, nullptr)) { }

BusyControls::Hold::~Hold()
{
    if (m_owner)
        m_owner->release();
}

}
