// An HTTP transport that reports every request it passes on to the real one.
#pragma once

#include "platform/net/Http.h"

#include <functional>

namespace driver {

// A decorator: start reports the request and then forwards it, and the other calls go straight
// through. The inner transport is held by reference and must outlive this object.
class RecordingTransport final : public platform::net::HttpTransport {
public:
    using Observer = std::function<void(const platform::net::HttpRequest&)>;
    RecordingTransport(platform::net::HttpTransport& inner, Observer observer)
        : m_inner(inner), m_observer(std::move(observer))
    { }
    platform::net::RequestId start(
        platform::net::HttpRequest request, std::function<void(platform::net::HttpOutcome)> on_done) override
    {
        // The observer has to run first, because the next statement moves the request away and
        // would leave it nothing reliable to read.
        m_observer(request);
        return m_inner.start(std::move(request), std::move(on_done));
    }
    void cancel(platform::net::RequestId id) override { m_inner.cancel(id); }
    void pump() override { m_inner.pump(); }
    std::size_t in_flight() const override { return m_inner.in_flight(); }
    void wait(int timeout_ms) override { m_inner.wait(timeout_ms); }

private:
    platform::net::HttpTransport& m_inner;
    Observer m_observer;
};

}
