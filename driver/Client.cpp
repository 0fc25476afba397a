// The start of a client.
#include "driver/Client.h"

#include "platform/app/ClassValues.h"
#include "service/Service.h"

namespace driver {

// Members are built in the header's order: m_scripted must come before m_log_reporting, which
// tests it, and m_app comes last because it is handed m_recording and m_reporting. The callbacks
// capture this, so a client has to stay where it was built.
Client::Client(const ClientSettings& settings, const platform::Clock& clock, std::ostream& lines,
    std::function<double()> now, platform::PreferenceStore& store, platform::net::HttpTransport& transport,
    platform::SystemServices* player)
    : m_out(lines, std::move(now)), m_secrets(settings.show_secrets), m_scripted(!player),
      m_recording(transport,
          [this](const platform::net::HttpRequest& request) {
              if (m_scripted)
                  report_request(m_out, m_secrets, request);
          }),
      m_reporting(m_out, m_secrets),
      m_log_reporting(m_scripted ? std::optional<LogReporting>(std::in_place, m_out) : std::nullopt),
      m_app(clock, settings.assets_dir, store, m_recording, player ? *player : m_reporting)
{
    // These values and both URLs are shared by the whole process, so building another client
    // resets them for the first one too.
    platform::ClassValues::instance().reset_all();
    service::AppUrl = settings.app_url;
    service::AppUrl1 = settings.site_url;
    if (m_scripted)
        m_app.screen().on_screen_loaded = [this](const std::string& name) {
            m_out.line("screen", { { "name", name } });
        };
}

void Client::start()
{
    m_app.screen().load("Login");
}

}
