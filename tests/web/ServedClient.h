// What the web client's browser tests share: the demo service serving the built page, a browser, the client opened
// past its splash, and what the browser asked of the service, read from the service's log of requests.
#pragma once

#include "tests/support/Browser.h"
#include "tests/support/Processes.h"
#include "tests/support/WebPage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace web_test {

inline const std::filesystem::path page = MATKA_WEB_DIR;

// How many requests of the endpoint the service has logged.
inline std::size_t requests_to(const test_support::ServiceProcess& service, const std::string& endpoint)
{
    const std::string log = service.log();
    const std::string line = "/api/" + endpoint + " ";
    std::size_t count = 0;
    for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
        ++count;
    return count;
}

// Waits up to the seconds for the service to log a request of the endpoint beyond the given count.
inline bool waits_for_request(
    const test_support::ServiceProcess& service, const std::string& endpoint, std::size_t beyond, int seconds = 10)
{
    for (int i = 0; i < seconds * 20; ++i) {
        if (requests_to(service, endpoint) > beyond)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// A phone's screen of 390x844 in a browser; each test says how it shows (its pixel ratio, touch). Skipped when the
// web client is not built or Chromium is missing.
class ServedClient : public testing::Test {
protected:
    static constexpr int width = test_support::phone_width;
    static constexpr int height = test_support::phone_height;

    virtual void set_screen() = 0;
    void SetUp() override
    {
        if (!std::filesystem::exists(page / "service-worker.js"))
            GTEST_SKIP() << "the web client is not built (./run web builds it)";
        if (!test_support::Browser::executable())
            GTEST_SKIP() << "Chromium is not installed (./run test installs it)";
        service.emplace(std::vector<std::string> { "--demo", "--web-dir", page.string() });
        start_browser();
    }

    // A browser on a fresh profile, with the page open at this screen.
    void start_browser(const std::vector<std::string>& flags = {})
    {
        browser = test_support::Browser::start(flags);
        browser->open_page(width, height);
        set_screen();
    }

    // Opens the client and waits past its splash. A loaded machine takes a while to compile the module, so the
    // splash is timed from the client's start.
    void open_client(const std::string& site = "")
    {
        ASSERT_TRUE(test_support::open_client(*browser, (site.empty() ? service->site_url() : site) + "play/"))
            << "the client never started";
    }

    std::unique_ptr<test_support::Browser> browser;
    std::optional<test_support::ServiceProcess> service;
};

}
