// The start of a client, the same for every host: the application on the host's clock with fresh class-level
// values and the service's URLs; for a scripted run, its requests, links, clipboard, log lines and screens
// reported as driver lines.
#pragma once

#include "driver/Driver.h"
#include "driver/FrameRunner.h"
#include "driver/Output.h"
#include "driver/RecordingTransport.h"
#include "driver/Reporting.h"
#include "driver/Secrets.h"
#include "platform/app/Application.h"
#include "platform/net/Http.h"
#include "platform/runtime/Clock.h"
#include "platform/store/PreferenceStore.h"
#include "platform/sys/SystemServices.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace driver {

struct ClientSettings {
    std::filesystem::path assets_dir;
    std::string app_url;
    std::string site_url;
    bool show_secrets = false;
};

class Client {
public:
    // lines and now: where the run's lines go and the seconds they are stamped with. player: for a player's run,
    // the desktop that opens links and holds the clipboard, and nothing is reported; none for a scripted run.
    Client(const ClientSettings& settings, const platform::Clock& clock, std::ostream& lines,
        std::function<double()> now, platform::PreferenceStore& store, platform::net::HttpTransport& transport,
        platform::SystemServices* player);
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    platform::Application& app() { return m_app; }
    Output& out() { return m_out; }
    // Opens the first screen, "Login", as a player's client does.
    void start();
    // A driver of this client's screens, its time passing as the host's runner lets it.
    Driver driver(FrameRunner& runner) { return Driver(m_app, runner, m_out, m_secrets); }

private:
    Output m_out;
    Secrets m_secrets;
    bool m_scripted;
    RecordingTransport m_recording;
    ReportingSystem m_reporting;
    std::optional<LogReporting> m_log_reporting;
    platform::Application m_app;
};

}
