// The running client: the clock, the scheduler, the screen host and the services every controller reaches, and
// one frame of the loop in its fixed order.
#pragma once

#include "platform/runtime/Clock.h"
#include "platform/runtime/Scheduler.h"
#include "platform/ui/ScreenHost.h"

#include <filesystem>

namespace platform {

class PreferenceStore;
class SystemServices;
namespace net {
class HttpTransport;
}

class Application {
public:
    Application(const Clock& clock, std::filesystem::path assets_dir, PreferenceStore& store, net::HttpTransport& http,
        SystemServices& system);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The application of this process; controllers reach the services through it.
    static Application& current();

    const Clock& clock() const { return m_clock; }
    Scheduler& scheduler() { return m_scheduler; }
    ScreenHost& screen() { return m_screen; }
    PreferenceStore& store() { return m_store; }
    net::HttpTransport& http() { return m_http; }
    SystemServices& system() { return m_system; }

    // One frame after the front end has delivered input: the network pump (replies resume their routines), due
    // timers and delayed calls, next-frame waits (handed the last frame's duration), per-frame updates, and a
    // requested screen switch. Drawing follows in the front end.
    void frame(double last_frame_seconds);

    // Whether anything will happen without input: a frame wait, a request in flight. Timers are reported by
    // next_due() of the scheduler.
    bool busy() const;

private:
    const Clock& m_clock;
    Scheduler m_scheduler;
    ScreenHost m_screen;
    PreferenceStore& m_store;
    net::HttpTransport& m_http;
    SystemServices& m_system;
};

// Shorthands for controllers.
inline PreferenceStore& store()
{
    return Application::current().store();
}
inline SystemServices& system_services()
{
    return Application::current().system();
}

}
