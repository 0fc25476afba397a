// The running client and its frame.
#include "platform/app/Application.h"

#include "platform/net/Http.h"

#include <cassert>

namespace platform {

// Holds the one live Application, set by its constructor and cleared by its destructor, so a
// second may be built only after the first is gone.
static Application* g_current = nullptr;

// m_scheduler is declared before m_screen, which takes a reference to it while being built.
Application::Application(const Clock& clock, std::filesystem::path assets_dir, PreferenceStore& store,
    net::HttpTransport& http, SystemServices& system)
    : m_clock(clock), m_scheduler(clock), m_screen(m_scheduler, std::move(assets_dir)), m_store(store), m_http(http),
      m_system(system)
{
    assert(!g_current);
    g_current = this;
}

Application::~Application()
{
    // Runs before the members are destroyed, so their destructors must not call current().
    g_current = nullptr;
}

Application& Application::current()
{
    assert(g_current);
    return *g_current;
}

void Application::frame(double last_frame_seconds)
{
    m_http.pump();
    m_scheduler.fire_due_timers();
    m_scheduler.resume_frame_waiters(last_frame_seconds);
    m_screen.update(last_frame_seconds);
    m_screen.end_frame();
}

bool Application::busy() const
{
    return m_scheduler.has_frame_waiters() || m_http.in_flight() > 0;
}

}
