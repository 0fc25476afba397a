// Runs the client in-process through the headless driver, with canned service replies, and reads its output.
#pragma once

#include "headless/Run.h"
#include "platform/net/Http.h"
#include "platform/store/PreferenceStore.h"
#include "tests/support/Processes.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace test_support {

// Replies by endpoint (the URL's last path segment), in the order queued; each reply arrives on the next pump.
// Unlike ScriptedTransport, a request with nothing queued fails at once: the driver's clock stands still while a
// request is in flight, so a request left waiting would stall a whole driver run.
class CannedService final : public platform::net::HttpTransport {
public:
    void queue(const std::string& endpoint, platform::net::HttpOutcome outcome) { m_replies[endpoint].push_back(std::move(outcome)); }
    const std::vector<platform::net::HttpRequest>& requests() const { return m_requests; }
    std::vector<platform::net::HttpRequest> requests_to(const std::string& endpoint) const;

    platform::net::RequestId start(platform::net::HttpRequest request, std::function<void(platform::net::HttpOutcome)> on_done) override;
    void cancel(platform::net::RequestId id) override { m_pending.erase(id); }
    void pump() override;
    std::size_t in_flight() const override { return m_pending.size(); }
    void wait(int) override { }

private:
    struct Pending {
        std::string endpoint;
        std::function<void(platform::net::HttpOutcome)> on_done;
    };
    std::map<std::string, std::deque<platform::net::HttpOutcome>> m_replies;
    std::vector<platform::net::HttpRequest> m_requests;
    std::map<platform::net::RequestId, Pending> m_pending;
    platform::net::RequestId m_next = 1;
};

platform::net::HttpOutcome reply(std::string body, long status = 200);
platform::net::HttpOutcome transport_failure(std::string error = "Couldn't connect to server");

struct Session {
    test_support::TempDir dir;
    std::unique_ptr<platform::PreferenceStore> store = platform::PreferenceStore::open(dir.path() / "prefs.sqlite3");
    CannedService service;
    std::vector<nlohmann::json> lines;

    // Runs the script from a fresh "Login" screen; the output lines are appended to `lines`.
    void run(const std::string& script);
    std::vector<nlohmann::json> of(const std::string& type) const;
    // The texts of every `dump` of the node whose path ends so, in order.
    std::vector<std::string> texts_of(const std::string& path_end) const;
    // Every `dump` line of the node whose path ends so, in order.
    std::vector<nlohmann::json> dumps_of(const std::string& path_end) const;
    bool reached(const std::string& screen) const;
    // Whether a log line of that level (any level when empty) was written, with exactly that text (any when empty).
    bool logged(const std::string& level, const std::string& text = "") const;
};

}
