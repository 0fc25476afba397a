// Service access: the two base URLs and the one way every request routine sends a form and waits for the reply.
//
//     auto request = service::post("livewalletdata.php", { { "verToken", service::stored_token() } });
//     auto reply = co_await request;     // (two statements: g++ 12 mishandles literals inside co_await)
//     if (!reply.succeeded) ...          // transport failure: no connection, no complete reply, status >= 400
//     if (reply.status != 200) ...       // the non-200 path
//
// The request is released when the awaiter goes: after the reply, or at once when the routine is destroyed
// while it waits (its screen was left), in which case nothing of the routine runs again.
#pragma once

#include "platform/net/Http.h"
#include "platform/runtime/Routine.h"

#include <string>
#include <string_view>

namespace service {

// The service's API root (ends with "/api/") and its web site root (ends with "/"): deployment settings.
inline std::string AppUrl;
inline std::string AppUrl1;

using platform::net::Form;
using platform::net::HttpOutcome;

class [[nodiscard]] Request {
public:
    explicit Request(platform::net::HttpRequest request);
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;
    ~Request();

    bool await_ready() const noexcept { return false; }
    void await_suspend(platform::Routine::Handle handle);
    HttpOutcome await_resume() { return std::move(m_outcome); }

private:
    platform::net::HttpRequest m_request;
    platform::net::HttpTransport* m_transport = nullptr;
    platform::net::RequestId m_id = 0;
    HttpOutcome m_outcome;
};

// A form post to AppUrl followed by the endpoint name, fields in the given order.
Request post(std::string_view endpoint, Form form);
// A GET of AppUrl followed by the endpoint name.
Request get(std::string_view endpoint);
// A GET of a whole URL (a picture under AppUrl1).
Request get_url(std::string url);

// The stored token, read from the preference store now; empty text when none is stored.
std::string stored_token();

}
