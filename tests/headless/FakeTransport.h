// An HTTP transport that answers only when a test says so, and remembers what was sent and cancelled.
#pragma once

#include "platform/net/Http.h"

#include <chrono>
#include <map>
#include <optional>
#include <thread>
#include <vector>

namespace platform_test {

class FakeTransport final : public platform::net::HttpTransport {
public:
    std::vector<platform::net::HttpRequest> sent;
    std::vector<platform::net::RequestId> cancelled;
    // When set, every request in flight is answered with this after that many real-time waits of the caller.
    std::optional<platform::net::HttpOutcome> answer_after_waits;
    int waits_before_answer = 0;

    platform::net::RequestId start(platform::net::HttpRequest request,
        std::function<void(platform::net::HttpOutcome)> on_done) override
    {
        sent.push_back(request);
        platform::net::RequestId id = m_next_id++;
        m_pending.emplace(id, Pending { std::move(on_done), std::nullopt });
        return id;
    }
    void cancel(platform::net::RequestId id) override
    {
        if (m_pending.erase(id))
            cancelled.push_back(id);
    }
    void pump() override
    {
        std::vector<std::pair<std::function<void(platform::net::HttpOutcome)>, platform::net::HttpOutcome>> done;
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if (it->second.outcome) {
                done.emplace_back(std::move(it->second.on_done), std::move(*it->second.outcome));
                it = m_pending.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& [on_done, outcome] : done)
            on_done(std::move(outcome));
    }
    std::size_t in_flight() const override { return m_pending.size(); }
    void wait(int timeout_ms) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
        if (answer_after_waits && --waits_before_answer <= 0)
            answer_all(*answer_after_waits);
    }

    // Every request in flight gets this outcome at the next pump.
    void answer_all(const platform::net::HttpOutcome& outcome)
    {
        for (auto& [id, pending] : m_pending)
            pending.outcome = outcome;
    }

private:
    struct Pending {
        std::function<void(platform::net::HttpOutcome)> on_done;
        std::optional<platform::net::HttpOutcome> outcome;
    };
    platform::net::RequestId m_next_id = 1;
    std::map<platform::net::RequestId, Pending> m_pending;
};

}
