// What a scripted run reports besides the driver's own lines: opened links, the clipboard, requests, log lines.
// Shared by the headless run and the offscreen GUI's scripted runs, so both print the same lines.
#pragma once

#include "driver/Output.h"
#include "driver/Secrets.h"
#include "platform/net/Http.h"
#include "platform/sys/SystemServices.h"

namespace driver {

// Links and the clipboard are reported, not acted on.
class ReportingSystem final : public platform::SystemServices {
public:
    ReportingSystem(Output& out, const Secrets& secrets);
    void open_url(const std::string& url) override;
    void set_clipboard(const std::string& text) override;

private:
    Output& m_out;
    const Secrets& m_secrets;
};

// The `request` line of a request about to be sent.
void report_request(Output& out, const Secrets& secrets, const platform::net::HttpRequest& request);

// While it lives, log and diagnostic lines go to the output as `log` and `stdout` lines and nowhere else.
class LogReporting {
public:
    explicit LogReporting(Output& out);
    ~LogReporting();
    LogReporting(const LogReporting&) = delete;
    LogReporting& operator=(const LogReporting&) = delete;
};

}
