// A lobby of markets, game menu and betting panels on a virtual clock (assets/screens/Markets.json here), with
// service replies queued per endpoint; the markets and sign-in tests use it.
#pragma once

#include "platform/app/Application.h"
#include "platform/store/PreferenceStore.h"
#include "service/Service.h"
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace markets_test {

// Replies queued per endpoint as these tests write them, on the shared scripted transport; a request with nothing
// queued waits.
class QueuedService {
public:
    explicit QueuedService(test_support::ScriptedTransport& transport) : m_transport(transport) { }
    void queue(const std::string& endpoint, std::string body, long status = 200)
    {
        m_transport.queue(endpoint,
            status == 200 ? test_support::ok(std::move(body)) : test_support::status(status, std::move(body)));
    }
    void queue_failure(const std::string& endpoint) { m_transport.queue(endpoint, test_support::no_connection()); }
    // The requests sent to one endpoint since the last forget_sent(), in order.
    std::vector<platform::net::HttpRequest> to(const std::string& endpoint) const
    {
        std::vector<platform::net::HttpRequest> found;
        const auto& sent = m_transport.requests();
        for (std::size_t i = m_forgotten; i < sent.size(); ++i) {
            if (sent[i].endpoint == endpoint)
                found.push_back({ sent[i].method, sent[i].url, sent[i].form });
        }
        return found;
    }
    void forget_sent() { m_forgotten = m_transport.requests().size(); }

private:
    test_support::ScriptedTransport& m_transport;
    std::size_t m_forgotten = 0;
};

// 2026-12-22 at the given time of day.
inline platform::LocalTime at(int hour, int minute, int second = 0)
{
    using namespace std::chrono;
    return local_days { year { 2026 } / December / 22 } + hours { hour } + minutes { minute } + seconds { second };
}

class Lobby : public testing::Test {
protected:
    Lobby() { store->set_string("Token", "tok-1"); }

    // Loads the screen; the market list and the game menu answer with these replies.
    void load(const std::string& markets, const std::string& menu = "[]")
    {
        http.queue("market.php", markets);
        http.queue("getpanna.php", menu);
        app.screen().load("Markets");
        frames(1);
    }

    platform::Node& node(const std::string& name) { return client.node(name); }
    // Row k of a list container.
    platform::Node& row(const std::string& list, std::size_t k) { return *node(list).children().at(k); }
    std::vector<std::string> labels_of(platform::Node& row) { return test_support::labels_of(row); }
    void tap(platform::Node& control)
    {
        auto error = app.screen().tap(control);
        ASSERT_FALSE(error) << *error;
    }
    void frames(int count) { client.frames(count); }
    bool logged(const std::string& text) const { return client.logged(text); }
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

    test_support::TestApp client { test_support::test_assets(), at(12, 0) };
    test_support::CapturedLog& log = client.log;
    std::unique_ptr<platform::PreferenceStore>& store = client.store;
    platform::VirtualClock& clock = client.clock;
    platform::Application& app = client.app;
    QueuedService http { client.http };
};

}
