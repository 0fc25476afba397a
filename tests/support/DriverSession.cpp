#include "tests/support/DriverSession.h"

#include <sstream>

namespace test_support {

platform::net::RequestId CannedService::start(platform::net::HttpRequest request, std::function<void(platform::net::HttpOutcome)> on_done)
{
    std::string endpoint = request.url.substr(request.url.rfind('/') + 1);
    m_requests.push_back(std::move(request));
    platform::net::RequestId id = m_next++;
    m_pending[id] = Pending { endpoint, std::move(on_done) };
    return id;
}

std::vector<platform::net::HttpRequest> CannedService::requests_to(const std::string& endpoint) const
{
    std::vector<platform::net::HttpRequest> found;
    for (auto& request : m_requests)
        if (request.url.ends_with("/" + endpoint))
            found.push_back(request);
    return found;
}

void CannedService::pump()
{
    auto pending = std::move(m_pending);
    m_pending.clear();
    for (auto& [id, request] : pending) {
        auto& queued = m_replies[request.endpoint];
        platform::net::HttpOutcome outcome = transport_failure("no reply queued for " + request.endpoint);
        if (!queued.empty()) {
            outcome = queued.front();
            queued.pop_front();
        }
        request.on_done(outcome);
    }
}

platform::net::HttpOutcome reply(std::string body, long status)
{
    return { status < 400, status < 400 ? "" : "HTTP " + std::to_string(status), status, std::move(body) };
}

platform::net::HttpOutcome transport_failure(std::string error)
{
    return { false, std::move(error), 0, "" };
}

void Session::run(const std::string& script)
{
    headless::Options options;
    options.clock = "2026-12-22 10:00:00";
    options.show_secrets = true;
    options.assets_dir = std::filesystem::path(MATKA_SOURCE_DIR) / "assets";
    options.app_url = "https://service.test/api/";
    options.site_url = "https://service.test/";
    std::istringstream in(script + "\nquit\n");
    std::ostringstream out;
    headless::run_script(options, in, out, *store, service);
    std::istringstream printed(out.str());
    for (std::string line; std::getline(printed, line);)
        lines.push_back(nlohmann::json::parse(line));
}

std::vector<nlohmann::json> Session::of(const std::string& type) const
{
    std::vector<nlohmann::json> found;
    for (auto& line : lines)
        if (line["type"] == type)
            found.push_back(line);
    return found;
}

std::vector<nlohmann::json> Session::dumps_of(const std::string& path_end) const
{
    std::vector<nlohmann::json> found;
    for (auto& line : of("node")) {
        if (line["path"].get<std::string>().ends_with(path_end))
            found.push_back(line);
    }
    return found;
}

std::vector<std::string> Session::texts_of(const std::string& path_end) const
{
    std::vector<std::string> texts;
    for (auto& line : dumps_of(path_end))
        texts.push_back(line.value("text", ""));
    return texts;
}

bool Session::logged(const std::string& level, const std::string& text) const
{
    for (auto& line : of("log"))
        if ((level.empty() || line["level"] == level) && (text.empty() || line["text"] == text))
            return true;
    return false;
}

bool Session::reached(const std::string& screen) const
{
    for (auto& line : of("screen"))
        if (line["name"] == screen)
            return true;
    return false;
}

}
