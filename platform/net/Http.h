// The HTTP client: requests started on the frame thread, advanced by pump() without blocking, their outcomes
// delivered to callbacks from pump().
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::net {

enum class Method { get, post };

struct FormField {
    std::string name;
    std::string value;
    bool operator==(const FormField&) const = default;
};
using Form = std::vector<FormField>;

struct HttpRequest {
    Method method = Method::post;
    std::string url;
    Form form;
    // Not empty for a request that must take effect at most once (it moves money or changes the account): it is
    // sent in the Idempotency-Key header, and the transport never sends the request again on its own.
    std::string idempotency_key {};
};

// How far a request got. A caller whose request moves money tells the player only what this says is known.
enum class Delivery {
    not_sent,   // no connection was made, or the request was not written whole: the service never had it
    unanswered, // the request was written whole and no complete reply came: the service may have acted on it
    answered,   // a complete reply came, whatever its status
};

struct HttpOutcome {
    bool succeeded = false; // a complete reply with an HTTP status below 400
    std::string error;      // the error description when !succeeded
    long status = 0;        // the HTTP status, 0 when no reply
    std::string body;       // the reply body
    Delivery delivery = Delivery::not_sent;
};

using RequestId = std::uint64_t;

class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // Starts a request; on_done runs later from pump(), exactly once, unless the request is cancelled first.
    virtual RequestId start(HttpRequest request, std::function<void(HttpOutcome)> on_done) = 0;
    // Removes a request at once; its callback never runs. Unknown ids are ignored.
    virtual void cancel(RequestId id) = 0;
    // Advances transfers without blocking and runs the callbacks of finished ones.
    virtual void pump() = 0;
    virtual std::size_t in_flight() const = 0;
    // Blocks up to timeout_ms or until there is network activity; for idle loops.
    virtual void wait(int timeout_ms) = 0;
};

// Every request has a time limit for reaching the service and one for the whole exchange, so that a service
// that drips its reply or holds a connection open cannot keep a routine waiting for ever; a request that runs
// out of time fails as a transport failure with libcurl's description.
// A reply is read up to a size far above any the service sends, so that a service that sends without end cannot
// fill the memory: a larger one stops being read and fails as a transport failure, its cause in the log.
struct CurlOptions {
    std::string ca_file; // empty: the system's CA certificates
    std::chrono::milliseconds connect_timeout { 10'000 };
    std::chrono::milliseconds total_timeout { 30'000 };
    std::size_t max_reply_bytes = 4 * 1024 * 1024;
};

std::unique_ptr<HttpTransport> make_curl_transport(CurlOptions options = {});

// RFC 3986 unreserved characters kept, everything else as %XX.
std::string url_escape(std::string_view text);
// application/x-www-form-urlencoded, fields in order; an empty form gives "".
std::string encode_form(const Form& form);

}
