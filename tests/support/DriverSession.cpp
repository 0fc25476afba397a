#include "tests/support/DriverSession.h"

#include <sstream>

namespace test_support {

Session::Session()
{
    service.set_default_for_all(no_connection("no reply scripted"));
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
