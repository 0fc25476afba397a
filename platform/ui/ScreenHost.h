// The screen host: loads a screen by name, creates and binds its controllers, delivers taps, runs per-frame
// updates, switches screens at the end of a frame, and reports the device back key and the end of the application.
#pragma once

#include "platform/runtime/Scheduler.h"
#include "platform/ui/Controller.h"
#include "platform/ui/Layout.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class ScreenHost {
public:
    ScreenHost(Scheduler& scheduler, std::filesystem::path assets_dir);
    ~ScreenHost();

    // Loads a screen at once: the old one's controllers end first. Throws LayoutError naming every missing binding.
    void load(const std::string& screen);
    // Loads a screen from layout text (tests).
    void load_layout_text(const std::string& screen, const std::string& json_text);
    // Asks for a screen switch; it happens at the end of the frame.
    void request_switch(std::string screen);
    void request_quit() { m_quit_requested = true; }
    bool quit_requested() const { return m_quit_requested; }

    // The device back key: every live controller hears it, in screen order.
    void press_back();

    const std::string& screen_name() const { return m_screen; }
    Node* root() const { return m_layout.root.get(); }
    const std::filesystem::path& assets_dir() const { return m_assets_dir; }

    // The one controller of a kind on the loaded screen (the first, outside list rows first), or null.
    template<class T>
    T* find() const
    {
        for (auto& c : m_controllers) {
            if (auto* found = dynamic_cast<T*>(c.get()); found && found->alive())
                return found;
        }
        return nullptr;
    }
    Controller* find(std::string_view kind) const;
    // Calls an operation, by name, on the one controller of a kind, with a number or text argument if it takes one;
    // false when there is none, or when the operation takes another kind of argument.
    // For controllers of a feature folder that may not include the other's headers.
    bool call(std::string_view kind, std::string_view operation, const OpArgument& argument = {});
    const std::vector<std::unique_ptr<Controller>>& controllers() const { return m_controllers; }

    // A tap on a control: a shown, interactable button runs its operations; a shown toggle flips.
    // Returns an error text when the tap could not happen.
    std::optional<std::string> tap(Node& control);
    // Runs one operation of a control as a tap would.
    void run_operation(Node& control, const OpBinding& binding);

    // Copies an item template into a list container as a new row, with the row's own controllers set up.
    Node& add_row(Node& list, const Node& item_template);
    // Removes a row (or any node) with the controllers that live in it.
    void remove_node(Node& node);
    // Removes every row of a list container (or every child of any node) with their controllers, in one pass
    // over the controllers whatever the number of rows.
    void remove_children(Node& parent);

    void update(double frame_seconds);
    // Applies removals and a requested screen switch.
    void end_frame();

    Scheduler& scheduler() const { return m_scheduler; }

    std::function<void(const std::string& screen)> on_screen_loaded;

private:
    void unload();
    void install(const std::string& screen, Layout layout);
    void create_controllers(
        Node& subtree, Node& bind_scope, std::vector<Controller*>& created, std::vector<std::string>& missing);
    void bind(Controller& controller, const ControllerKind& kind, Node& bind_scope, std::vector<std::string>& missing);
    void check_operations(Node& root, std::vector<std::string>& missing);
    // Ends the controllers that live on the nodes `doomed` picks: all their routines first, then the controllers.
    void destroy_controllers_on(const std::function<bool(const Node&)>& doomed);
    Controller* target_of(Node& control, const std::string& kind) const;

    Scheduler& m_scheduler;
    std::filesystem::path m_assets_dir;
    std::string m_screen;
    Layout m_layout;
    std::vector<std::unique_ptr<Controller>> m_controllers;
    std::optional<std::string> m_pending_switch;
    bool m_quit_requested = false;
};

}
