/*
 * Turns what the client does to the outside world into output lines: links, clipboard texts,
 * requests, and log and diagnostic text. Links and requests pass through the secrets filter on
 * their way to the output. Log lines arrive through observers that live as long as the
 * LogReporting object.
 */
#include "driver/Reporting.h"

#include "platform/log/Log.h"

namespace driver {

ReportingSystem::ReportingSystem(Output& out, const Secrets& secrets) : m_out(out), m_secrets(secrets) { }

void ReportingSystem::open_url(const std::string& url)
{
    m_out.line("open", { { "url", m_secrets.mask_url(url) } });
}

void ReportingSystem::set_clipboard(const std::string& text)
{
    m_out.line("clipboard", { { "text", text } });
}

void report_request(Output& out, const Secrets& secrets, const platform::net::HttpRequest& request)
{
    // A method other than get is printed as POST.
    out.line("request",
        { { "method", request.method == platform::net::Method::get ? "GET" : "POST" },
            { "url", secrets.mask_url(request.url) }, { "form", secrets.form(request.url, request.form) } });
}

static const char* level_name(platform::log::Level level)
{
    switch (level) {
    case platform::log::Level::info:
        return "info";
    case platform::log::Level::warning:
        return "warning";
    case platform::log::Level::error:
        return "error";
    }
    // Reached only by a value outside the three cases, which is then reported as info.
    return "info";
}

LogReporting::LogReporting(Output& out)
{
    platform::log::set_stderr_enabled(false);
    platform::log::set_stdout_enabled(false);
    // The callback keeps a reference to the output, so the output must outlive this object, whose
    // destructor removes both observers.
    platform::log::set_line_observer([&out](platform::log::Level level, std::string_view text) {
        out.line("log", { { "level", level_name(level) }, { "text", std::string(text) } });
    });
    platform::log::set_diagnostic_observer([&out](std::string_view text) {
        out.line("stdout", { { "text", std::string(text) } });
    });
}

LogReporting::~LogReporting()
{
    platform::log::set_line_observer({});
    platform::log::set_diagnostic_observer({});
}

}
