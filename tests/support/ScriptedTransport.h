// An HTTP transport for unit tests: canned outcomes per endpoint, delays in frames or virtual seconds, and a record
// of every request sent.
//
//     test_support::ScriptedTransport http(&clock);          // the clock only matters for delays in seconds
//     http.queue("login.php", test_support::ok(R"([{"status":1}])"));        // the next request there
//     http.queue("login.php", test_support::status(500), test_support::after_seconds(2));
//     http.set_default("market.php", test_support::ok("[]"));              // when nothing is queued
//     ... run frames: Application::frame pumps the transport once per frame ...
//     http.requests_to("login.php").at(0).field("password")   // what was sent, form fields in order
//     http.in_flight() == 0 && http.all_released()            // nothing left behind
//     test_support::ScriptedTransport driven(nullptr, test_support::Waits::real_time);  // for the script driver
//     driven.set_default_for_all(test_support::ok("ok"), test_support::after_waits(5));
//
// An endpoint is the URL's last path segment ("https://host/api/login.php?x=1" is "login.php"). A request takes
// the first queued outcome of its endpoint when it starts, else the endpoint's default; with neither it waits,
// and takes an outcome queued later at the next pump. A reply arrives at the earliest on the first pump after the
// request started (after_frames(1), the default), never inside start(). Callbacks run in the order the requests
// were started; a request started or cancelled by a callback is seen by the same pump correctly.
#pragma once

#include "platform/net/Http.h"
#include "platform/runtime/Clock.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// How long a scripted reply takes: a number of pumps (frames) after the request started, virtual seconds on the
// transport's clock from the moment it started, or a number of calls of wait() (the script driver waits for replies
// that way while its clock stands still); all are checked at each pump.
struct Delay {
    int frames = 1;
    double seconds = 0;
    int waits = 0;
};
inline Delay after_frames(int frames)
{
    return { frames, 0, 0 };
}
inline Delay after_seconds(double seconds)
{
    return { 1, seconds, 0 };
}
inline Delay after_waits(int waits)
{
    return { 1, 0, waits };
}

// Whether wait() returns at once or sleeps its timeout in real time, as a real transport without a reply does.
enum class Waits { instant, real_time };

// A complete reply with status 200.
platform::net::HttpOutcome ok(std::string body);
// A complete reply with any status; 400 and above is a transport failure, as the real client reports it.
platform::net::HttpOutcome status(long code, std::string body = "");
// No reply, and the request never left (no connection could be made).
platform::net::HttpOutcome no_connection(std::string error = "Couldn't connect to server");
// No reply to a request that was sent whole (the connection dropped before the reply).
platform::net::HttpOutcome no_answer(std::string error = "Server returned nothing (no headers, no data)");

// The URL's last path segment, without query or fragment.
std::string endpoint_of(std::string_view url);

class ScriptedTransport final : public platform::net::HttpTransport {
public:
    enum class State { waiting, answered, cancelled };

    struct Sent {
        platform::net::RequestId id = 0;
        platform::net::Method method = platform::net::Method::post;
        std::string url;
        std::string endpoint;
        platform::net::Form form;
        State state = State::waiting;
        std::string idempotency_key; // empty for a request sent without one

        // The value of a form field; throws std::out_of_range when the form has no such field.
        const std::string& field(std::string_view name) const;
        // The field names in the order sent.
        std::vector<std::string> field_names() const;
    };

    explicit ScriptedTransport(const platform::Clock* clock = nullptr, Waits waits = Waits::instant);

    void queue(const std::string& endpoint, platform::net::HttpOutcome outcome, Delay delay = {});
    void set_default(const std::string& endpoint, platform::net::HttpOutcome outcome, Delay delay = {});
    void clear_default(const std::string& endpoint);
    // The outcome of a request to an endpoint with neither a queued outcome nor a default of its own.
    void set_default_for_all(platform::net::HttpOutcome outcome, Delay delay = {});

    const std::vector<Sent>& requests() const { return m_sent; }
    std::vector<Sent> requests_to(std::string_view endpoint) const;
    // Whether every request sent was answered or cancelled.
    bool all_released() const;
    // How many queued outcomes no request has taken yet.
    std::size_t unused_outcomes() const;

    platform::net::RequestId start(
        platform::net::HttpRequest request, std::function<void(platform::net::HttpOutcome)> on_done) override;
    void cancel(platform::net::RequestId id) override;
    void pump() override;
    std::size_t in_flight() const override { return m_pending.size(); }
    void wait(int timeout_ms) override;

private:
    struct Scripted {
        platform::net::HttpOutcome outcome;
        Delay delay;
    };
    struct Pending {
        std::size_t sent_index = 0;
        std::function<void(platform::net::HttpOutcome)> on_done;
        std::optional<Scripted> reply;
        long long assigned_at_pump = 0;
        double assigned_at_time = 0;
        long long assigned_at_wait = 0;
    };

    std::optional<Scripted> take_outcome(const std::string& endpoint);
    void assign(Pending& pending, Scripted reply);
    bool due(const Pending& pending) const;
    double now() const { return m_clock ? m_clock->now() : 0; }

    const platform::Clock* m_clock;
    Waits m_waits_kind;
    std::map<std::string, std::deque<Scripted>> m_queued;
    std::map<std::string, Scripted> m_defaults;
    std::optional<Scripted> m_default_for_all;
    std::map<platform::net::RequestId, Pending> m_pending;
    std::vector<Sent> m_sent;
    platform::net::RequestId m_last_id = 0;
    long long m_pumps = 0;
    long long m_waits = 0;
};

}
