// A lobby of markets, game menu and betting panels on a virtual clock (assets/screens/Markets.json here), with
// service replies queued per endpoint.
#pragma once

#include "platform/app/Application.h"
#include "platform/app/ClassValues.h"
#include "platform/store/PreferenceStore.h"
#include "platform/sys/SystemServices.h"
#include "service/Service.h"
#include "tests/platform/runtime/CapturedLog.h"
#include "tests/support/Processes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace markets_test {

// Answers each request with the next reply queued for its endpoint (the URL's last path segment) on the next
// pump; a request with nothing queued waits.
class QueuedService final : public platform::net::HttpTransport {
public:
    // Each request in the order it was started; answered and cancelled ones stay in the list.
    std::vector<platform::net::HttpRequest> sent;

    // Replies for one endpoint are used up in the order queued, and may be queued before or after
    // the request. A status below 400 counts as success with no error text; 404 gives a failed
    // outcome that still carries its body.
    void queue(const std::string& endpoint, std::string body, long status = 200)
    {
        m_replies[endpoint].push_back({ status < 400, status < 400 ? "" : "HTTP error", status, std::move(body) });
    }
    // Status 0 and an empty body stand for a request that never got a response.
    void queue_failure(const std::string& endpoint)
    {
        m_replies[endpoint].push_back({ false, "Couldn't connect to server", 0, "" });
    }
    // The requests sent to one endpoint, in order.
    std::vector<platform::net::HttpRequest> to(const std::string& endpoint) const
    {
        std::vector<platform::net::HttpRequest> out;
        std::copy_if(sent.begin(), sent.end(), std::back_inserter(out), [&](auto& r) { return endpoint_of(r.url) == endpoint; });
        return out;
    }

    // Only records the request and returns its id. The callback runs from a later pump, never from
    // inside this call.
    platform::net::RequestId start(platform::net::HttpRequest request, std::function<void(platform::net::HttpOutcome)> on_done) override
    {
        sent.push_back(request);
        m_pending.emplace(m_next, Pending { endpoint_of(request.url), std::move(on_done) });
        return m_next++;
    }
    // Once removed, the request takes no reply from the queue, so the next request to that
    // endpoint gets it. An unknown id does nothing.
    void cancel(platform::net::RequestId id) override { m_pending.erase(id); }
    void pump() override
    {
        // Works in two passes: collect the answered requests, then run their callbacks. A callback
        // may start or cancel requests, which changes m_pending and could break the loop over it.
        // A request started by a callback waits for the next pump.
        std::vector<std::pair<std::function<void(platform::net::HttpOutcome)>, platform::net::HttpOutcome>> done;
        // The map is ordered by id, which is the order of starting, so of two requests to one
        // endpoint the earlier gets the first reply.
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            auto& replies = m_replies[it->second.endpoint];
            if (replies.empty()) {
                ++it;
                continue;
            }
            // The callback is moved out before the entry that holds it is erased.
            done.emplace_back(std::move(it->second.on_done), std::move(replies.front()));
            replies.pop_front();
            it = m_pending.erase(it);
        }
        for (auto& [on_done, outcome] : done)
            on_done(std::move(outcome));
    }
    std::size_t in_flight() const override { return m_pending.size(); }
    void wait(int) override { }

private:
    // An address ending in /api/market.php gives market.php, while text without a slash is
    // returned whole. A query string would stay part of the name.
    static std::string endpoint_of(const std::string& url) { return url.substr(url.rfind('/') + 1); }
    struct Pending {
        std::string endpoint;
        std::function<void(platform::net::HttpOutcome)> on_done;
    };
    std::map<std::string, std::deque<platform::net::HttpOutcome>> m_replies;
    std::map<platform::net::RequestId, Pending> m_pending;
    platform::net::RequestId m_next = 1;
};

// Does nothing, so a test can neither open a browser nor change the clipboard of the machine it
// runs on.
class NoSystem final : public platform::SystemServices {
public:
    void open_url(const std::string&) override { }
    void set_clipboard(const std::string&) override { }
};

// 2026-12-22 at the given time of day.
inline platform::LocalTime at(int hour, int minute, int second = 0)
{
    using namespace std::chrono;
    // The parts are simply added and not checked for range: at(24, 0) is midnight of the following
    // day.
    return local_days { year { 2026 } / December / 22 } + hours { hour } + minutes { minute } + seconds { second };
}

class Lobby : public testing::Test {
protected:
    static constexpr double frame_seconds = 1.0 / 60.0;

    Lobby()
    {
        // These values are shared by the whole process, so they are reset here and again in the
        // destructor, keeping one test from leaking into the next.
        platform::ClassValues::instance().reset_all();
        service::AppUrl = "https://matka.test/api/";
        store->set_string("Token", "tok-1");
    }
    ~Lobby() override { platform::ClassValues::instance().reset_all(); }

    // Loads the screen; the market list and the game menu answer with these replies.
    void load(const std::string& markets, const std::string& menu = "[]")
    {
        // Both replies are in place before the screen loads, so the first requests find them
        // waiting.
        http.queue("market.php", markets);
        http.queue("getpanna.php", menu);
        app.screen().load("Markets");
        frames(1);
    }

    // A missing node throws and so fails the test by name, where a null pointer would crash it.
    platform::Node& node(const std::string& name)
    {
        platform::Node* found = app.screen().root()->find(name);
        if (!found)
            throw std::runtime_error("no node " + name + " on the screen");
        return *found;
    }
    // Row k of a list container.
    platform::Node& row(const std::string& list, std::size_t k) { return *node(list).children().at(k); }
    std::vector<std::string> labels_of(platform::Node& row)
    {
        std::vector<std::string> texts;
        for (platform::Node* label : row.text_labels())
            texts.push_back(label->text());
        return texts;
    }
    // The assertion leaves only this helper; the calling test records the failure and goes on.
    void tap(platform::Node& control)
    {
        auto error = app.screen().tap(control);
        ASSERT_FALSE(error) << *error;
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            // The clock moves first and by the same step the app is given, so a frame sees the
            // time it ends at. From noon, frames(60) brings the clock to about 12:00:01.
            clock.advance(frame_seconds);
            app.frame(frame_seconds);
        }
    }
    // Matches a whole logged text, not part of one.
    bool logged(const std::string& text) const
    {
        auto texts = log.texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // An empty result means a hidden panel, but also a shown one with no text.
    std::string popup() { return node("ErrorPanel").active() ? node("ErrorText").text() : ""; }
    // The value of a form field of a request.
    static std::string field(const platform::net::HttpRequest& request, const std::string& name)
    {
        for (auto& f : request.form) {
            if (f.name == name)
                return f.value;
        }
        throw std::runtime_error("no form field " + name);
    }

    // The order of the members matters. The app comes last because it is built from the clock,
    // store, transport and system above it, and it is destroyed before them. The folder stands
    // before the store, so the database is closed before its folder goes.
    platform_test::CapturedLog log;
    test_support::TempDir dir;
    std::unique_ptr<platform::PreferenceStore> store = platform::PreferenceStore::open(dir.path() / "prefs.sqlite3");
    QueuedService http;
    NoSystem system;
    // Starts at noon and moves only when a test advances it.
    platform::VirtualClock clock { at(12, 0) };
    platform::Application app { clock, std::filesystem::path(MATKA_SOURCE_DIR) / "tests" / "markets" / "assets", *store, http, system };
};

}
