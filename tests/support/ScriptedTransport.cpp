// The scripted transport of the unit tests.
#include "tests/support/ScriptedTransport.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace test_support {

platform::net::HttpOutcome ok(std::string body)
{
    return status(200, std::move(body));
}

platform::net::HttpOutcome status(long code, std::string body)
{
    platform::net::HttpOutcome outcome;
    outcome.status = code;
    outcome.body = std::move(body);
    // Redirects count as success: 302 succeeds, while 404 fails with the error "HTTP 404" and
    // still keeps its body.
    outcome.succeeded = code < 400;
    outcome.delivery = platform::net::Delivery::answered;
    if (!outcome.succeeded)
        outcome.error = "HTTP " + std::to_string(code);
    return outcome;
}

platform::net::HttpOutcome no_connection(std::string error)
{
    platform::net::HttpOutcome outcome;
    outcome.error = std::move(error);
    return outcome;
}

// Differs from no_connection only in delivery, which tells the caller the request may have been
// acted on.
platform::net::HttpOutcome no_answer(std::string error)
{
    platform::net::HttpOutcome outcome = no_connection(std::move(error));
    outcome.delivery = platform::net::Delivery::unanswered;
    return outcome;
}

std::string endpoint_of(std::string_view url)
{
    url = url.substr(0, url.find_first_of("?#"));
    return std::string(url.substr(url.rfind('/') + 1));
}

// With repeated names the first field wins. The reference lasts as long as this Sent.
const std::string& ScriptedTransport::Sent::field(std::string_view name) const
{
    for (auto& f : form) {
        if (f.name == name)
            return f.value;
    }
    throw std::out_of_range("the request to " + url + " has no form field " + std::string(name));
}

std::vector<std::string> ScriptedTransport::Sent::field_names() const
{
    std::vector<std::string> names;
    for (auto& f : form)
        names.push_back(f.name);
    return names;
}

ScriptedTransport::ScriptedTransport(const platform::Clock* clock, Waits waits)
    : m_clock(clock), m_waits_kind(waits) { }

void ScriptedTransport::queue(const std::string& endpoint, platform::net::HttpOutcome outcome, Delay delay)
{
    m_queued[endpoint].push_back({ std::move(outcome), delay });
}

void ScriptedTransport::set_default(const std::string& endpoint, platform::net::HttpOutcome outcome, Delay delay)
{
    m_defaults[endpoint] = { std::move(outcome), delay };
}

void ScriptedTransport::set_default_for_all(platform::net::HttpOutcome outcome, Delay delay)
{
    m_default_for_all = Scripted { std::move(outcome), delay };
}

void ScriptedTransport::clear_default(const std::string& endpoint)
{
    m_defaults.erase(endpoint);
}

// Returns copies in the order sent, so later changes of state don't show in them.
std::vector<ScriptedTransport::Sent> ScriptedTransport::requests_to(std::string_view endpoint) const
{
    std::vector<Sent> found;
    std::copy_if(m_sent.begin(), m_sent.end(), std::back_inserter(found),
        [&](const Sent& sent) { return sent.endpoint == endpoint; });
    return found;
}

bool ScriptedTransport::all_released() const
{
    return std::none_of(m_sent.begin(), m_sent.end(), [](const Sent& sent) { return sent.state == State::waiting; });
}

// Defaults are not counted, as they are never used up.
std::size_t ScriptedTransport::unused_outcomes() const
{
    std::size_t count = 0;
    for (auto& [endpoint, queued] : m_queued)
        count += queued.size();
    return count;
}

// Ids rise by one, so the id-ordered m_pending is also in start order, which gives callbacks their
// order. on_done is never called from here.
platform::net::RequestId ScriptedTransport::start(
    platform::net::HttpRequest request, std::function<void(platform::net::HttpOutcome)> on_done)
{
    platform::net::RequestId id = ++m_last_id;
    Sent sent { id, request.method, request.url, endpoint_of(request.url), std::move(request.form), State::waiting,
        std::move(request.idempotency_key) };
    // The size before the push_back below is the index this request's record will get.
    Pending pending { m_sent.size(), std::move(on_done), std::nullopt, 0, 0, 0 };
    if (auto reply = take_outcome(sent.endpoint))
        assign(pending, std::move(*reply));
    m_sent.push_back(std::move(sent));
    m_pending.emplace(id, std::move(pending));
    return id;
}

// An unknown or already answered id is ignored. on_done is dropped without being called, and the
// record stays in m_sent as cancelled.
void ScriptedTransport::cancel(platform::net::RequestId id)
{
    auto found = m_pending.find(id);
    if (found == m_pending.end())
        return;
    m_sent[found->second.sent_index].state = State::cancelled;
    m_pending.erase(found);
}

void ScriptedTransport::pump()
{
    // Requests that waited with nothing scripted take what was queued since, counting from this pump.
    for (auto& [id, pending] : m_pending) {
        if (!pending.reply) {
            if (auto reply = take_outcome(m_sent[pending.sent_index].endpoint))
                assign(pending, std::move(*reply));
        }
    }
    // Counted after the late assignments above, so a one-frame delay is met in this same pump:
    // assigned at 4, checked at 5.
    ++m_pumps;
    // Ids are collected first because callbacks may change m_pending. A request that a callback
    // starts is not in this list and waits for a later pump.
    std::vector<platform::net::RequestId> due_ids;
    for (auto& [id, pending] : m_pending) {
        if (due(pending))
            due_ids.push_back(id);
    }
    // One at a time, looked up again: a callback may cancel a request that was due in this pump.
    for (platform::net::RequestId id : due_ids) {
        auto found = m_pending.find(id);
        if (found == m_pending.end())
            continue;
        // Taken out of the map and marked answered before the callback runs, so the callback sees
        // it as finished and may freely start or cancel others.
        Pending pending = std::move(found->second);
        m_pending.erase(found);
        m_sent[pending.sent_index].state = State::answered;
        pending.on_done(std::move(pending.reply->outcome));
    }
}

// Each call counts as one wait whatever its timeout, so waits delays don't depend on real time.
void ScriptedTransport::wait(int timeout_ms)
{
    if (m_waits_kind == Waits::real_time)
        std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
    ++m_waits;
}

// A queued outcome is used up, oldest first; a default is copied and serves again. The result is
// empty when neither exists and no default for all is set.
std::optional<ScriptedTransport::Scripted> ScriptedTransport::take_outcome(const std::string& endpoint)
{
    if (auto queued = m_queued.find(endpoint); queued != m_queued.end() && !queued->second.empty()) {
        Scripted reply = std::move(queued->second.front());
        queued->second.pop_front();
        return reply;
    }
    if (auto fallback = m_defaults.find(endpoint); fallback != m_defaults.end())
        return fallback->second;
    return m_default_for_all;
}

// Delays run from this moment, which for a request that found nothing scripted is later than its
// start.
void ScriptedTransport::assign(Pending& pending, Scripted reply)
{
    pending.reply = std::move(reply);
    pending.assigned_at_pump = m_pumps;
    pending.assigned_at_time = now();
    pending.assigned_at_wait = m_waits;
}

// All three delays must have passed. With after_seconds(2), a reply assigned at pump 7 and time 10
// comes at the first pump from 8 on where the clock reads at least 12. Without a clock, now()
// stays 0 and a positive delay in seconds never passes.
bool ScriptedTransport::due(const Pending& pending) const
{
    if (!pending.reply)
        return false;
    return m_pumps - pending.assigned_at_pump >= pending.reply->delay.frames
        && now() - pending.assigned_at_time >= pending.reply->delay.seconds
        && m_waits - pending.assigned_at_wait >= pending.reply->delay.waits;
}

}
