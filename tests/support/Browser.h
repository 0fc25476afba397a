// A real browser for tests of web pages: Debian's Chromium, headless, driven over its DevTools pipe
// (--remote-debugging-pipe), where each command and each answer is one JSON text ended by a NUL byte, written
// to the browser's descriptor 3 and read from its descriptor 4. No WebSocket, no driver download.
//
//     auto browser = test_support::Browser::start();   // nullopt when Chromium is not installed
//     browser->open_page(390, 844);                     // a phone-sized page; later calls go to it
//     browser->call("Page.navigate", {{"url", url}});
//     browser->wait_event("Page.loadEventFired");
//     browser->evaluate("document.title");
#pragma once

#include "tests/support/Processes.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace test_support {

class Browser {
public:
    // The browser program, or nullopt when it is not installed.
    static std::optional<std::filesystem::path> executable();
    // Starts it on a fresh profile, with these flags besides its own, or nullopt when it is not installed.
    static std::unique_ptr<Browser> start(const std::vector<std::string>& flags = {});
    ~Browser();
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    // Sends a command (to the page once one is open) and returns its result; throws on an error answer or when
    // none comes within the time. Events that arrive meanwhile are kept in `events`.
    nlohmann::json call(
        const std::string& method, nlohmann::json params = nlohmann::json::object(), int timeout_ms = 20000);
    // The first event of that method not taken yet, waiting for it if need be; throws when none comes in time.
    nlohmann::json wait_event(const std::string& method, int timeout_ms = 20000);
    // Opens a blank page of that size, as a phone shows it, and attaches to it.
    void open_page(int width, int height);
    // The value of a JavaScript expression on the page.
    nlohmann::json evaluate(const std::string& expression);
    // A left click at a point of the page, as a pointer makes it.
    void click(double x, double y);

    // Marks every event received so far as taken: what a navigation waits for afterwards is its own.
    void forget_events()
    {
        for (auto& event : events)
            event.taken = true;
    }
    // Every event received, in order, with a flag for those wait_event has taken.
    struct Event {
        nlohmann::json message;
        bool taken = false;
    };
    std::vector<Event> events;

private:
    Browser(const std::filesystem::path& program, const std::vector<std::string>& flags);
    // Reads one message, waiting up to timeout_ms; false on time-out.
    bool read_message(nlohmann::json& message, int timeout_ms);

    TempDir m_profile;
    pid_t m_pid = -1;
    int m_to_browser = -1;
    int m_from_browser = -1;
    std::string m_buffer;
    int m_next_id = 1;
    std::string m_session;
};

}
