// Busy controls: while a request that a control started waits for its reply, every control bound to that
// operation does nothing and looks busy, so a double tap cannot send the request twice.
//
//     platform::BusyControls m_busy { "Depostie.RequestDeposite" };     // a member of the controller
//     void Depostie::RequestDeposite() { if (m_busy.waiting()) return; ... start(RequestDeposite(a, t)); }
//     Routine Depostie::RequestDeposite(Amount a, std::string t) {
//         auto busy = m_busy.hold(*this);   // first statement: the controls are busy from the tap on
//         ... co_await request ...          // busy until the routine ends: reply, failure, or screen left
//     }
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace platform {

class Controller;
class Node;

class BusyControls {
public:
    // The "Controller.Operation" names of the controls that start the request.
    BusyControls(std::initializer_list<const char*> operations);
    BusyControls(const BusyControls&) = delete;
    BusyControls& operator=(const BusyControls&) = delete;

    // Whether a request is waiting for its reply; a handler that finds one does nothing.
    bool waiting() const { return m_holds > 0; }

    class [[nodiscard]] Hold {
    public:
        Hold(Hold&& other) noexcept;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        Hold& operator=(Hold&&) = delete;
        ~Hold();

    private:
        friend class BusyControls;
        explicit Hold(BusyControls* owner) : m_owner(owner) { }
        BusyControls* m_owner;
    };

    // Marks the controls of the owner's screen busy until the last hold goes.
    Hold hold(Controller& owner);

private:
    void release();

    std::vector<std::string> m_operations;
    std::vector<Node*> m_controls;
    int m_holds = 0;
};

}
