// The controller base and the registry of controller kinds.
#include "platform/ui/Controller.h"

namespace platform {

// Marks a controller as doomed, which alive() then reports, and looks up controller kinds and
// their operations by exact name. Lookups return the first match, or null if there is none.
void Controller::destroy_with_node()
{
    m_doomed = true;
}

const OpDecl* ControllerKind::op(std::string_view name) const
{
    for (auto& decl : ops) {
        if (decl.name == name)
            return &decl;
    }
    return nullptr;
}

ControllerRegistry& ControllerRegistry::instance()
{
    static ControllerRegistry registry;
    return registry;
}

void ControllerRegistry::add(ControllerKind kind)
{
    // Growing the vector can move its elements, so pointers from an earlier find() must not be
    // kept across an add().
    m_kinds.push_back(std::move(kind));
}

const ControllerKind* ControllerRegistry::find(std::string_view name) const
{
    for (auto& kind : m_kinds) {
        if (kind.name == name)
            return &kind;
    }
    return nullptr;
}

std::vector<std::string> ControllerRegistry::names() const
{
    std::vector<std::string> names;
    for (auto& kind : m_kinds)
        names.push_back(kind.name);
    return names;
}

}
