// The screen host.
#include "platform/ui/ScreenHost.h"

#include "platform/log/Log.h"

#include <algorithm>
#include <set>

namespace platform {

// Turns a layout into a running screen and keeps it going until the next one replaces it. Loading
// builds a node tree, creates the controllers its nodes ask for, binds their fields by name and
// checks the controls' operations before any set-up hook runs. A tap then goes from a control
// through its operation bindings to the nearest controller of the named kind. Controllers hold
// plain pointers into the node tree, so removal ends their scopes first, then the controllers,
// then the nodes. Dead controllers and requested switches wait for end_frame, which the owner
// calls after the frame's updates and taps.
ScreenHost::ScreenHost(Scheduler& scheduler, std::filesystem::path assets_dir)
    : m_scheduler(scheduler), m_assets_dir(std::move(assets_dir))
{ }

// Going through unload matters: plain member destruction would end the controllers one by one,
// each with its scope, while the routines of the others were still alive.
ScreenHost::~ScreenHost()
{
    unload();
}

// Depth first, the node itself included; an item template is matched but its content is a prototype, not
// part of the screen, so it is not searched.
static Node* find_bindable(Node& scope, std::string_view name)
{
    Node* found = nullptr;
    scope.for_each([&](Node& node) {
        if (node.name() == name) {
            found = &node;
            return Visit::stop;
        }
        return node.kind() == NodeKind::item_template ? Visit::skip_children : Visit::children;
    });
    return found;
}

// Climbs the parent links from the node, so a node counts as inside itself; callers that want only
// what lies below must exclude the subtree's own root.
static bool inside(const Node& node, const Node& subtree)
{
    for (const Node* n = &node; n; n = n->parent()) {
        if (n == &subtree)
            return true;
    }
    return false;
}

void ScreenHost::load(const std::string& screen)
{
    // The layout is read before install unloads anything, so if load_layout throws, the current
    // screen is still there.
    install(screen, load_layout(m_assets_dir, screen));
}

void ScreenHost::load_layout_text(const std::string& screen, const std::string& json_text)
{
    install(screen, parse_layout(json_text, m_assets_dir));
}

// Every unbound name is gathered before throwing, so one run shows them all. A failed install
// leaves the host without controllers and with an empty layout, not with the previous screen.
void ScreenHost::install(const std::string& screen, Layout layout)
{
    unload();
    m_screen = screen;
    m_layout = std::move(layout);
    std::vector<Controller*> created;
    std::vector<std::string> missing;
    create_controllers(*m_layout.root, *m_layout.root, created, missing);
    check_operations(*m_layout.root, missing);
    if (!missing.empty()) {
        std::string message = "screen \"" + screen + "\" has unbound names:";
        for (auto& line : missing)
            message += "\n  " + line;
        unload();
        throw LayoutError(message);
    }
    // Announced before the set-up hooks run, so what they start is reported after the screen it belongs to.
    if (on_screen_loaded)
        on_screen_loaded(screen);
    // All loaded hooks run before the first set_up, so a set_up may rely on every other controller
    // of the screen having had its loaded call.
    for (Controller* c : created)
        c->loaded();
    for (Controller* c : created) {
        // An earlier hook may have ended this controller; it is then left for end_frame to remove.
        if (c->alive())
            c->set_up();
    }
}

// Creates controllers in tree order, adding each to m_controllers, which owns them, and to
// created, which lets the caller run hooks on just the new ones. No hook runs here, because later
// controllers are not bound yet.
void ScreenHost::create_controllers(
    Node& subtree, Node& bind_scope, std::vector<Controller*>& created, std::vector<std::string>& missing)
{
    subtree.for_each([&](Node& node) {
        // Content of an item template gets its controllers only when add_row copies it into a
        // list.
        if (node.kind() == NodeKind::item_template)
            return Visit::skip_children;
        for (auto& kind_name : node.hosted_controllers) {
            const ControllerKind* kind = ControllerRegistry::instance().find(kind_name);
            if (!kind) {
                missing.push_back("node \"" + node.path() + "\": no controller kind " + kind_name);
                continue;
            }
            auto controller = kind->create();
            // These members come before bind, which already looks up names below
            // controller.node().
            controller->m_kind = kind->name;
            controller->m_node = &node;
            controller->m_screen = this;
            controller->m_scope = std::make_unique<Scope>(m_scheduler);
            bind(*controller, *kind, bind_scope, missing);
            // The plain pointer is taken before the move, which leaves the local unique_ptr null.
            created.push_back(controller.get());
            m_controllers.push_back(std::move(controller));
        }
        return Visit::children;
    });
}

// Fills the fields a kind declares and records each required one that finds nothing; an optional
// one is passed over in silence. Layout entries are keyed by kind and field: for kind "Shop" and
// field "price", an alias under "Shop.price" with value "cost" binds the node named "cost".
void ScreenHost::bind(
    Controller& controller, const ControllerKind& kind, Node& bind_scope, std::vector<std::string>& missing)
{
    // Names below the controller's own node win over the same names elsewhere in the scope, so two
    // panels can each have a "title" and bind their own.
    auto locate = [&](const std::string& name) {
        Node* found = find_bindable(controller.node(), name);
        return found ? found : find_bindable(bind_scope, name);
    };
    for (auto& field : kind.fields) {
        std::string qualified = kind.name + "." + field.name;
        switch (field.kind) {
        case FieldDecl::Kind::node: {
            // A field with an alias in the layout binds the node of that name: two controllers can then share one
            // node under their own field names.
            std::string name = field.name;
            if (auto alias = m_layout.aliases.find(qualified); alias != m_layout.aliases.end())
                name = alias->second;
            Node* node = locate(name);
            if (!node) {
                if (field.need == Need::required)
                    missing.push_back(qualified + ": no node named \"" + name + "\"");
                break;
            }
            node->bound_fields.push_back(qualified);
            field.bind_node(controller, node);
            break;
        }
        case FieldDecl::Kind::node_list: {
            std::vector<Node*> nodes;
            // A list written in the layout decides the order and takes priority over a container
            // with the field's name. Each name in it must exist, even when the field is optional.
            if (auto listed = m_layout.node_lists.find(qualified); listed != m_layout.node_lists.end()) {
                for (auto& name : listed->second) {
                    Node* node = locate(name);
                    if (!node) {
                        missing.push_back(qualified + ": no node named \"" + name + "\"");
                        continue;
                    }
                    node->bound_fields.push_back(qualified);
                    nodes.push_back(node);
                }
            } else if (Node* container = locate(field.name)) {
                // Without a written list, the direct children of the container become the list, in
                // their order; deeper nodes are not included.
                for (auto& child : container->children()) {
                    child->bound_fields.push_back(qualified);
                    nodes.push_back(child.get());
                }
            } else if (field.need == Need::required) {
                missing.push_back(qualified + ": no node named \"" + field.name + "\" and no list in the layout");
            }
            // Reached even when nothing was found, so an optional list field is bound to an empty
            // list.
            field.bind_node_list(controller, std::move(nodes));
            break;
        }
        case FieldDecl::Kind::picture:
        case FieldDecl::Kind::picture_list: {
            auto it = m_layout.pictures.find(qualified);
            if (it == m_layout.pictures.end() || it->second.empty()) {
                if (field.need == Need::required)
                    missing.push_back(qualified + ": no picture");
                break;
            }
            if (field.kind == FieldDecl::Kind::picture)
                field.bind_picture(controller, it->second.front());
            else
                field.bind_picture_list(controller, it->second);
            break;
        }
        }
    }
}

enum class Templates { passed_over, searched };

// The starting node is exempt from the template test, so the walk can begin on an item template;
// passed_over affects only templates below it.
static void collect_hosted(const Node& subtree, Templates templates, std::set<std::string>& kinds)
{
    subtree.for_each([&](const Node& node) {
        if (&node != &subtree && templates == Templates::passed_over && node.kind() == NodeKind::item_template)
            return Visit::skip_children;
        kinds.insert(node.hosted_controllers.begin(), node.hosted_controllers.end());
        return Visit::children;
    });
}

// Whether the node, or an item template around it, hosts a controller of the kind in its rows.
static bool row_hosts(const Node& node, const std::string& kind)
{
    // Goes on past the nearest template, since a control in a nested template may also be served
    // by a controller of an outer row.
    for (const Node* n = &node; n; n = n->parent()) {
        if (n->kind() != NodeKind::item_template)
            continue;
        std::set<std::string> kinds;
        collect_hosted(*n, Templates::searched, kinds);
        if (kinds.count(kind))
            return true;
    }
    return false;
}

// Every operation named by a control must exist, take the argument the control gives, and have a controller to
// run on: on the screen, or among the controllers of the item template the control belongs to.
void ScreenHost::check_operations(Node& root, std::vector<std::string>& missing)
{
    std::set<std::string> screen_kinds;
    collect_hosted(root, Templates::passed_over, screen_kinds);
    // Templates are walked too, unlike in create_controllers, so a bad operation in a row is found
    // when the screen loads and not when the row is first tapped. Each binding reports only its
    // first problem.
    root.for_each([&](Node& node) {
        for (auto& binding : node.operations) {
            const ControllerKind* kind = ControllerRegistry::instance().find(binding.controller);
            const OpDecl* decl = kind ? kind->op(binding.operation) : nullptr;
            std::string where = "node \"" + node.path() + "\": ";
            if (!decl)
                missing.push_back(where + "no operation " + binding.qualified());
            else if (decl->argument != binding.argument.kind)
                missing.push_back(where + binding.qualified() + " needs another kind of argument");
            else if (!screen_kinds.count(binding.controller) && !row_hosts(node, binding.controller))
                missing.push_back(where + binding.qualified() + " has no " + binding.controller + " on the screen");
        }
    });
}

// Leaves a pending switch and the quit request as they are; they belong to the host, not to the
// screen.
void ScreenHost::unload()
{
    // Routines and delayed calls end before any controller does, so none resumes into a destroyed one.
    for (auto& c : m_controllers)
        c->m_scope.reset();
    // Last created goes first, so a row's controllers, appended after the screen's, end before
    // them.
    for (auto it = m_controllers.rbegin(); it != m_controllers.rend(); ++it)
        it->reset();
    m_controllers.clear();
    // The nodes go only now, as controllers point at them until they are destroyed.
    m_layout = Layout {};
    m_screen.clear();
}

// One request is kept: asking for "shop" and then "map" in the same frame loads only "map".
void ScreenHost::request_switch(std::string screen)
{
    m_pending_switch = std::move(screen);
}

Controller* ScreenHost::find(std::string_view kind) const
{
    for (auto& c : m_controllers) {
        if (c->kind() == kind && c->alive())
            return c.get();
    }
    return nullptr;
}

bool ScreenHost::call(std::string_view kind_name, std::string_view operation, const OpArgument& argument)
{
    Controller* target = find(kind_name);
    const ControllerKind* kind = ControllerRegistry::instance().find(kind_name);
    const OpDecl* decl = kind ? kind->op(operation) : nullptr;
    // A node argument is found from the tapped control, which a call by name does not have.
    if (!target || !decl || decl->argument != argument.kind || argument.kind == OpArgument::Kind::node)
        return false;
    decl->invoke(*target, argument, nullptr);
    return true;
}

Controller* ScreenHost::target_of(Node& control, const std::string& kind) const
{
    // The controller of the kind nearest above the control (its row's own), else the screen's one.
    Controller* best = nullptr;
    std::size_t best_depth = 0;
    for (auto& c : m_controllers) {
        if (c->kind() != kind || !c->alive() || !inside(control, c->node()))
            continue;
        // The candidates all lie on the one chain from the control to the root, so the length of
        // the path text can stand for depth, given that a child's path extends its parent's. On a
        // tie the controller created first is kept.
        std::size_t depth = c->node().path().size();
        if (!best || depth > best_depth) {
            best = c.get();
            best_depth = depth;
        }
    }
    return best ? best : find(kind);
}

// Returns the node itself if it sits directly in a list, and with nested lists the row of the
// innermost one. Null means the node is in no list.
static Node* row_of(Node& node)
{
    for (Node* n = &node; n && n->parent(); n = n->parent()) {
        if (n->parent()->kind() == NodeKind::list)
            return n;
    }
    return nullptr;
}

void ScreenHost::run_operation(Node& control, const OpBinding& binding)
{
    Controller* target = target_of(control, binding.controller);
    const ControllerKind* kind = ControllerRegistry::instance().find(binding.controller);
    const OpDecl* decl = kind ? kind->op(binding.operation) : nullptr;
    if (!target || !decl) {
        log::warning("No controller runs " + binding.qualified());
        return;
    }
    Node* argument_node = nullptr;
    if (binding.argument.kind == OpArgument::Kind::node) {
        Node* row = row_of(control);
        // Inside a row only that row is searched, with no fallback to the screen. Tapping "buy" in
        // the third row with argument "price" hands over the third row's "price", not the first
        // one found on the screen.
        Node* scope = row ? row : m_layout.root.get();
        argument_node = find_bindable(*scope, binding.argument.node_path);
        if (!argument_node) {
            log::warning(binding.qualified() + ": no node \"" + binding.argument.node_path + "\" to hand over");
            return;
        }
    }
    decl->invoke(*target, binding.argument, argument_node);
}

std::optional<std::string> ScreenHost::tap(Node& control)
{
    if (!control.shown())
        return "node \"" + control.path() + "\" is not shown";
    switch (control.kind()) {
    case NodeKind::toggle:
        // A toggle changes its state here without going through run_operation.
        control.set_on(!control.on());
        return std::nullopt;
    case NodeKind::button: {
        if (!control.interactable())
            return "node \"" + control.path() + "\" is not interactable";
        // Copy: an operation may change the node's operations or remove the node.
        auto operations = control.operations;
        for (auto& binding : operations)
            run_operation(control, binding);
        return std::nullopt;
    }
    default:
        return "node \"" + control.path() + "\" is not a control";
    }
}

Node& ScreenHost::add_row(Node& list, const Node& item_template)
{
    Node& row = list.add_child(item_template.clone());
    std::vector<Controller*> created;
    std::vector<std::string> missing;
    // The row is its own bind scope, so rows copied from one template each bind their own nodes.
    // Names missing here are logged, not thrown, and the row stays in the list.
    create_controllers(row, row, created, missing);
    for (auto& line : missing)
        log::error("Row of \"" + list.path() + "\": " + line);
    for (Controller* c : created)
        c->loaded();
    for (Controller* c : created)
        c->set_up();
    return row;
}

void ScreenHost::destroy_controllers_on(const std::function<bool(const Node&)>& doomed)
{
    for (auto& c : m_controllers) {
        if (c && doomed(c->node()))
            c->m_scope.reset();
    }
    std::erase_if(m_controllers, [&](auto& c) { return c && doomed(c->node()); });
}

void ScreenHost::remove_node(Node& node)
{
    Node* parent = node.parent();
    // The root has no parent to remove it from, so the call does nothing; the root goes only with
    // its whole screen.
    if (!parent)
        return;
    // Controllers must go before the nodes, because the test reads each controller's node and
    // climbs its parents.
    destroy_controllers_on([&](const Node& n) { return inside(n, node); });
    parent->remove_child(node);
}

void ScreenHost::remove_children(Node& parent)
{
    // Controllers on the container itself are kept, since the container stays.
    destroy_controllers_on([&](const Node& n) { return &n != &parent && inside(n, parent); });
    parent.remove_children();
}

void ScreenHost::press_back()
{
    // The size is read again on each pass, as a handler may append controllers and move the
    // vector's storage.
    for (std::size_t i = 0; i < m_controllers.size(); ++i) {
        if (m_controllers[i]->alive())
            m_controllers[i]->back_pressed();
    }
}

void ScreenHost::update(double frame_seconds)
{
    // Index loop: an update may add rows and their controllers.
    for (std::size_t i = 0; i < m_controllers.size(); ++i) {
        if (m_controllers[i]->alive())
            m_controllers[i]->update(frame_seconds);
    }
}

void ScreenHost::end_frame()
{
    for (;;) {
        // The search starts over after each removal: one removed node can take several controllers
        // with it, which invalidates the iterator.
        auto doomed = std::find_if(m_controllers.begin(), m_controllers.end(), [](auto& c) { return !c->alive(); });
        if (doomed == m_controllers.end())
            break;
        Controller& c = **doomed;
        // A dead controller takes its node along, with everything below it and any other
        // controllers there. On the root, only the controller itself is erased.
        if (c.node().parent()) {
            remove_node(c.node());
        } else {
            c.m_scope.reset();
            m_controllers.erase(doomed);
        }
    }
    if (m_pending_switch) {
        std::string screen = std::move(*m_pending_switch);
        // Cleared before loading, so a switch requested by the new screen's hooks is kept for the
        // next end_frame.
        m_pending_switch.reset();
        try {
            load(screen);
        } catch (const LayoutError& e) {
            log::error(e.what());
            // A screen that cannot be loaded leaves nothing to go on with, so the host asks to
            // quit; exceptions other than LayoutError pass to the caller.
            m_quit_requested = true;
        }
    }
}

}
