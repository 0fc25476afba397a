// The base of every screen controller, and the table in which each controller kind declares its bindings.
//
// A controller kind declares, once and next to its class, the fields the layout binds (nodes, lists of nodes,
// pictures) and the operations controls may trigger. The screen host checks every name both ways when a screen
// loads. Set-up runs in two steps, as the screens expect: loaded() on every controller of the screen, then
// set_up() on every one; update() runs every frame; the destructor runs when the screen is left, after the
// controller's routines and delayed calls have ended.
#pragma once

#include "platform/runtime/Routine.h"
#include "platform/ui/Node.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class ScreenHost;

class Controller {
public:
    virtual ~Controller() = default;

    virtual void loaded() { }
    virtual void set_up() { }
    virtual void update(double /*frame_seconds*/) { }
    // The device back key (Escape on a desktop).
    virtual void back_pressed() { }

    const std::string& kind() const { return m_kind; }
    Node& node() const { return *m_node; }
    ScreenHost& screen() const { return *m_screen; }
    Scope& scope() const { return *m_scope; }

    // Starts a routine owned by this controller.
    void start(Routine routine) { m_scope->start(std::move(routine)); }
    // Calls an operation of this controller after a delay, unless the controller has gone by then.
    void call_later(double seconds, std::function<void()> operation)
    {
        m_scope->call_later(seconds, std::move(operation));
    }
    // Removes this controller together with the node it lives on, at the end of the frame.
    void destroy_with_node();
    bool alive() const { return !m_doomed; }

private:
    friend class ScreenHost;
    std::string m_kind;
    Node* m_node = nullptr;
    ScreenHost* m_screen = nullptr;
    std::unique_ptr<Scope> m_scope;
    bool m_doomed = false;
};

enum class Need { required, optional };

struct FieldDecl {
    enum class Kind { node, node_list, picture, picture_list } kind;
    std::string name;
    Need need = Need::required;
    std::function<void(Controller&, Node*)> bind_node;
    std::function<void(Controller&, std::vector<Node*>)> bind_node_list;
    std::function<void(Controller&, PictureRef)> bind_picture;
    std::function<void(Controller&, std::vector<PictureRef>)> bind_picture_list;
};

struct OpDecl {
    std::string name;
    OpArgument::Kind argument = OpArgument::Kind::none;
    std::function<void(Controller&, const OpArgument&, Node* argument_node)> invoke;
};

struct ControllerKind {
    std::string name;
    std::function<std::unique_ptr<Controller>()> create;
    std::vector<FieldDecl> fields;
    std::vector<OpDecl> ops;
    const OpDecl* op(std::string_view name) const;
};

// Written inside a controller kind's describe(): d.field("UsermobileLogin", &Login::UsermobileLogin) ...
template<class C>
class Describe {
public:
    explicit Describe(ControllerKind& kind) : m_kind(kind) { }

    void field(std::string name, Node* C::*member, Need need = Need::required)
    {
        FieldDecl decl { FieldDecl::Kind::node, std::move(name), need, {}, {}, {}, {} };
        decl.bind_node = [member](Controller& c, Node* n) { static_cast<C&>(c).*member = n; };
        m_kind.fields.push_back(std::move(decl));
    }
    void field(std::string name, std::vector<Node*> C::*member, Need need = Need::required)
    {
        FieldDecl decl { FieldDecl::Kind::node_list, std::move(name), need, {}, {}, {}, {} };
        decl.bind_node_list
            = [member](Controller& c, std::vector<Node*> n) { static_cast<C&>(c).*member = std::move(n); };
        m_kind.fields.push_back(std::move(decl));
    }
    void field(std::string name, PictureRef C::*member, Need need = Need::required)
    {
        FieldDecl decl { FieldDecl::Kind::picture, std::move(name), need, {}, {}, {}, {} };
        decl.bind_picture = [member](Controller& c, PictureRef p) { static_cast<C&>(c).*member = std::move(p); };
        m_kind.fields.push_back(std::move(decl));
    }
    void field(std::string name, std::vector<PictureRef> C::*member, Need need = Need::required)
    {
        FieldDecl decl { FieldDecl::Kind::picture_list, std::move(name), need, {}, {}, {}, {} };
        decl.bind_picture_list
            = [member](Controller& c, std::vector<PictureRef> p) { static_cast<C&>(c).*member = std::move(p); };
        m_kind.fields.push_back(std::move(decl));
    }

    void op(std::string name, void (C::*fn)())
    {
        add(std::move(name), OpArgument::Kind::none,
            [fn](Controller& c, const OpArgument&, Node*) { (static_cast<C&>(c).*fn)(); });
    }
    void op(std::string name, void (C::*fn)(int))
    {
        add(std::move(name), OpArgument::Kind::number,
            [fn](Controller& c, const OpArgument& a, Node*) { (static_cast<C&>(c).*fn)(static_cast<int>(a.number)); });
    }
    void op(std::string name, void (C::*fn)(float))
    {
        add(std::move(name), OpArgument::Kind::number, [fn](Controller& c, const OpArgument& a, Node*) {
            (static_cast<C&>(c).*fn)(static_cast<float>(a.number));
        });
    }
    void op(std::string name, void (C::*fn)(std::string))
    {
        add(std::move(name), OpArgument::Kind::text,
            [fn](Controller& c, const OpArgument& a, Node*) { (static_cast<C&>(c).*fn)(a.text); });
    }
    void op(std::string name, void (C::*fn)(Node*))
    {
        add(std::move(name), OpArgument::Kind::node,
            [fn](Controller& c, const OpArgument&, Node* n) { (static_cast<C&>(c).*fn)(n); });
    }

private:
    void add(
        std::string name, OpArgument::Kind argument, std::function<void(Controller&, const OpArgument&, Node*)> invoke)
    {
        m_kind.ops.push_back(OpDecl { std::move(name), argument, std::move(invoke) });
    }
    ControllerKind& m_kind;
};

// The registry of controller kinds, filled by MATKA_CONTROLLER at static initialisation.
class ControllerRegistry {
public:
    static ControllerRegistry& instance();
    void add(ControllerKind kind);
    const ControllerKind* find(std::string_view name) const;
    std::vector<std::string> names() const;

private:
    std::vector<ControllerKind> m_kinds;
};

template<class C>
struct ControllerRegistration {
    explicit ControllerRegistration(const char* name)
    {
        ControllerKind kind;
        kind.name = name;
        kind.create = [] { return std::make_unique<C>(); };
        Describe<C> describe(kind);
        C::describe(describe);
        ControllerRegistry::instance().add(std::move(kind));
    }
};

}

// Registers a controller class under its own name; the class has `static void describe(platform::Describe<C>&)`.
#define MATKA_CONTROLLER(C) static const ::platform::ControllerRegistration<C> matka_registration_##C(#C)
