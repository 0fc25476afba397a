// The HTTP client on real sockets: statuses and broken replies, form bodies, connection reuse, a slow reply that
// never blocks a pump, cancellation, the cap on a reply's size, TLS verification with a CA file, and the
// loopback-only rule for plain http.
#include "platform/net/Http.h"
#include "platform/net/UrlPolicy.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/DroppingProxy.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/Processes.h"
#include "tests/support/TestCertificate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::net::HttpOutcome;
using platform::net::HttpRequest;
using platform::net::Method;

// Pumps as a frame loop would until the outcome arrives; gives up after 10 s of real time.
std::optional<HttpOutcome> fetch(platform::net::HttpTransport& http, HttpRequest request)
{
    // The callback fills this local during one of the pumps below. It stays empty when the
    // deadline passes, so callers assert that there is an outcome before they look inside it.
    std::optional<HttpOutcome> outcome;
    http.start(std::move(request), [&](HttpOutcome done) { outcome = std::move(done); });
    // The steady clock is used because a change of the system time cannot shorten or stretch the
    // deadline.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!outcome && std::chrono::steady_clock::now() < deadline) {
        http.wait(10);
        http.pump();
    }
    return outcome;
}

HttpRequest get(std::string url)
{
    return { Method::get, std::move(url), {} };
}

// A gate the test opens for a handler that waits on the server's thread.
class Gate {
public:
    void open()
    {
        // The flag changes under the mutex, so a waiter that has just found the gate closed cannot
        // miss the notification before it goes to sleep.
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(m_mutex);
        // The predicate lets a wait return at once when the gate is already open, and sends a
        // spurious wake-up back to sleep. The result is ignored: after 10 s the handler goes on as
        // if the gate had opened, so a failed test cannot hold the server's thread forever.
        m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Gives each test its own server, gate and client. The routes are registered before the server
// starts. Their handlers run on the server's side while the test pumps the client on its own
// thread, so what they share goes through slow_gate or seen_mutex.
class CurlTransport : public testing::Test {
protected:
    CurlTransport()
    {
        auto& routes = server.http();
        routes.Get("/ok", [](const auto&, auto& res) { res.set_content(R"([{"status":1}])", "application/json"); });
        routes.Get("/no-content", [](const auto&, auto& res) { res.status = 204; });
        routes.Get("/error", [](const auto&, auto& res) {
            res.status = 500;
            res.set_content("server fault", "text/plain");
        });
        routes.Get("/html", [](const auto&, auto& res) {
            res.set_content("<!DOCTYPE html><html><body>Maintenance</body></html>", "text/html");
        });
        routes.Get("/moved", [](const auto&, auto& res) { res.set_redirect("/ok"); });
        // Holds its reply until the test opens slow_gate, or for 10 s if it never does.
        routes.Get("/slow", [this](const auto&, auto& res) {
            slow_gate.wait();
            res.set_content("late", "text/plain");
        });
        routes.Post("/echo", [this](const auto& req, auto& res) {
            // One lock covers all three pushes, so the same index in the three vectors belongs to
            // the same request.
            std::lock_guard lock(seen_mutex);
            seen_bodies.push_back(req.body);
            seen_types.push_back(req.get_header_value("Content-Type"));
            seen_lengths.push_back(req.get_header_value("Content-Length"));
            res.set_content("posted", "text/plain");
        });
        routes.Get("/sized", [](const auto& req, auto& res) {
            // The body has exactly the number of bytes asked for in the query, which lets a test
            // stand right on a size limit and one byte past it.
            res.set_content(std::string(std::stoul(req.get_param_value("bytes")), 'z'), "text/plain");
        });
        routes.Get("/endless", [](const auto&, auto& res) {
            // The provider never marks the reply as done, so chunks of 16 KiB keep coming until a
            // write fails because the client has gone.
            res.set_chunked_content_provider("text/plain", [](std::size_t, httplib::DataSink& sink) {
                const std::string chunk(16 * 1024, 'z');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        // Answers with the client's own port number. A new connection would normally come from
        // another port, so equal bodies show that a connection was reused.
        routes.Get("/port",
            [](const auto& req, auto& res) { res.set_content(std::to_string(req.remote_port), "text/plain"); });
        server.start();
    }
    // This body runs before the members are destroyed, so a /slow handler that is still waiting is
    // let go and does not sit out its 10 s.
    ~CurlTransport() override { slow_gate.open(); }

    test_support::LoopbackServer server;
    Gate slow_gate;
    std::mutex seen_mutex;
    std::vector<std::string> seen_bodies;
    std::vector<std::string> seen_types;
    std::vector<std::string> seen_lengths;
    // Declared last and therefore destroyed first: the client goes before the server it talks to.
    std::unique_ptr<platform::net::HttpTransport> http = platform::net::make_curl_transport();
};

TEST_F(CurlTransport, ARequestThatRunsOutOfTimeIsATransportFailure)
{
    using namespace std::chrono_literals;
    using test_support::RawPace;
    test_support::UnansweredListener silent_host;
    // The head promises 100 bytes. A server that sends fewer and keeps the connection open leaves
    // the client waiting for the rest.
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n";
    // Sends 13 of the promised 100 bytes and then goes quiet.
    test_support::RawReplyServer stalled(head + R"([{"status":1})", RawPace::at_once_then_hold);
    // Bytes keep arriving here, so a limit on idle time alone would not end the request; the limit
    // on the total time has to.
    test_support::RawReplyServer dripping(head + std::string(100, ' '), RawPace::drip_then_hold);
    test_support::RawReplyServer mute("", RawPace::at_once_then_hold);
    // The two limits lie far apart. If the connect limit also ended requests that are already
    // connected, they would fail after about 300 ms and miss the lower bound of 850 ms checked
    // below.
    auto limited
        = platform::net::make_curl_transport({ .ca_file = "", .connect_timeout = 300ms, .total_timeout = 900ms });
    struct Case {
        const char* name;
        std::string url;
        std::chrono::milliseconds limit;
    };
    const Case cases[] = {
        { "connection never answered", silent_host.url("/x"), 300ms },
        { "reply stalls after its head", stalled.url("/x"), 900ms },
        { "reply drips", dripping.url("/x"), 900ms },
        { "connection held open without a reply", mute.url("/x"), 900ms },
        { "service never answers", server.url("/slow"), 900ms },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto start = std::chrono::steady_clock::now();
        auto outcome = fetch(*limited, get(c.url));
        auto elapsed = std::chrono::steady_clock::now() - start;
        ASSERT_TRUE(outcome) << "still waiting after 10 s";
        EXPECT_FALSE(outcome->succeeded);
        // libcurl says "Operation timed out after ...", or "Connection timeout after ..." or "... Timeout was
        // reached" while connecting.
        std::string error = outcome->error;
        // The parameter is an unsigned char because std::tolower is undefined for negative values,
        // which a plain char can hold.
        std::transform(error.begin(), error.end(), error.begin(), [](unsigned char c) { return std::tolower(c); });
        bool timed_out = error.find("timed out") != std::string::npos || error.find("timeout") != std::string::npos;
        EXPECT_TRUE(timed_out) << outcome->error;
        // With a limit of 900 ms the failure has to come between 850 ms and 3.9 s. The lower bound
        // catches a request that fails early for some other reason.
        EXPECT_GE(elapsed, c.limit - 50ms);
        EXPECT_LT(elapsed, c.limit + 3s);
        EXPECT_EQ(limited->in_flight(), 0u);
    }
}

TEST_F(CurlTransport, StatusesAndBrokenRepliesGiveTheirOutcomes)
{
    // Announces 100 bytes but carries 13, so the client can tell that the body was cut off.
    test_support::RawReplyServer cut_short("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n[{\"status\":1}");
    test_support::RawReplyServer empty_reply("");
    test_support::RawReplyServer not_http("this is not HTTP at all\r\n\r\n");
    int closed_port = test_support::closed_loopback_port();
    struct Case {
        const char* name;
        std::string url;
        bool succeeded;
        long status;
        std::string body;
    };
    // A status below 400 counts as success, even a redirect that is not followed. A broken
    // transfer fails whatever its status: the reply cut off in its body keeps the 200 already read
    // from its head, while a reply without a usable head leaves the status at 0.
    const Case cases[] = {
        { "200", server.url("/ok"), true, 200, R"([{"status":1}])" },
        { "204", server.url("/no-content"), true, 204, "" },
        { "500", server.url("/error"), false, 500, "server fault" },
        { "404", server.url("/nowhere"), false, 404, "" },
        { "HTML with 200", server.url("/html"), true, 200, "<!DOCTYPE html><html><body>Maintenance</body></html>" },
        { "redirect not followed", server.url("/moved"), true, 302, "" },
        { "connection dropped mid-body", cut_short.url("/x"), false, 200, "" },
        { "connection closed without a reply", empty_reply.url("/x"), false, 0, "" },
        { "not HTTP", not_http.url("/x"), false, 0, "" },
        { "nothing listens", "http://127.0.0.1:" + std::to_string(closed_port) + "/x", false, 0, "" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto outcome = fetch(*http, get(c.url));
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->succeeded, c.succeeded);
        // The error text is empty exactly when the request succeeded, so a caller may rely on
        // either one.
        EXPECT_EQ(outcome->error.empty(), c.succeeded) << outcome->error;
        if (c.status != 0 || !c.succeeded) {
            EXPECT_EQ(outcome->status, c.status) << outcome->error;
        }
        // The body is compared for successes and for error statuses. For a transport failure
        // nothing is asserted about it, so a part of the body may or may not be there.
        if (c.succeeded || c.status >= 400) {
            EXPECT_EQ(outcome->body, c.body);
        }
        EXPECT_EQ(http->in_flight(), 0u);
    }
}

TEST_F(CurlTransport, AReplyPastTheSizeLimitStopsBeingReadAndIsATransportFailure)
{
    test_support::CapturedLog log;
    // 64 * 1024 is the 65536 that the error and the log line below spell out, so the three have to
    // change together.
    auto limited = platform::net::make_curl_transport({ .ca_file = "", .max_reply_bytes = 64 * 1024 });
    struct Case {
        const char* name;
        std::string url;
        bool succeeded;
    };
    // The limit itself is still allowed: 65536 bytes pass and 65537 do not. The endless reply
    // comes in chunks and announces no length, so it can only be caught by counting what arrives.
    const Case cases[] = {
        { "at the limit", server.url("/sized?bytes=65536"), true },
        { "one byte past it, its length announced", server.url("/sized?bytes=65537"), false },
        { "sent without end, in chunks", server.url("/endless"), false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Captured lines pile up across requests, and the checks below compare the whole list, so
        // each case starts from an empty one.
        log.clear();
        auto outcome = fetch(*limited, get(c.url));
        ASSERT_TRUE(outcome) << "still reading after 10 s";
        EXPECT_EQ(outcome->succeeded, c.succeeded) << outcome->error;
        EXPECT_EQ(limited->in_flight(), 0u);
        if (c.succeeded) {
            EXPECT_EQ(outcome->body.size(), 64u * 1024u);
            EXPECT_TRUE(log.lines.empty());
            continue;
        }
        EXPECT_EQ(outcome->error, "the reply is larger than 65536 bytes");
        // A refused reply hands over no part of its body, even when some of it had already
        // arrived.
        EXPECT_TRUE(outcome->body.empty());
        const test_support::CapturedLine warning { platform::log::Level::warning,
            "Reply of " + c.url + " not read: the reply is larger than 65536 bytes" };
        // Comparing the whole list also proves that the refusal is logged once and not once per
        // chunk.
        EXPECT_EQ(log.lines, std::vector<test_support::CapturedLine> { warning });
    }
    // Uses the same transport again, because a transfer stopped halfway must not spoil later ones.
    auto after = fetch(*limited, get(server.url("/ok")));
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->succeeded) << "the transport goes on serving after a refused reply";
}

TEST_F(CurlTransport, FormsArePostedInOrderAndAnEmptyFormAsAnEmptyBody)
{
    // The values hold characters that would break a form if sent raw: a space, "+", "&", "=", JSON
    // punctuation and text outside ASCII.
    const platform::net::Form bets { { "verToken", "t k+&=" },
        { "SelectBtn", R"({"bets":[{"value":10,"index":123}]})" }, { "amount", "99.5" },
        { "name", "\u0930\u093e\u092e" } };
    ASSERT_TRUE(fetch(*http, { Method::post, server.url("/echo"), bets }));
    ASSERT_TRUE(fetch(*http, { Method::post, server.url("/echo"), {} }));
    // The handler writes these vectors from the server's side, so the test takes the same mutex to
    // read them.
    std::lock_guard lock(seen_mutex);
    ASSERT_EQ(seen_bodies.size(), 2u);
    // A space becomes %20 and not "+", and a real plus becomes %2B. Text outside ASCII is escaped
    // byte by byte from its UTF-8 form, so U+0930 turns into %E0%A4%B0.
    EXPECT_EQ(seen_bodies[0],
        "verToken=t%20k%2B%26%3D&SelectBtn=%7B%22bets%22%3A%5B%7B%22value%22%3A10%2C%22index%22%3A123%7D%5D%7D"
        "&amount=99.5&name=%E0%A4%B0%E0%A4%BE%E0%A4%AE");
    EXPECT_EQ(seen_types[0], "application/x-www-form-urlencoded");
    EXPECT_EQ(seen_bodies[1], "");
    // The length is sent even when it is zero. A missing header would read as an empty string
    // here.
    EXPECT_EQ(seen_lengths[1], "0");
}

TEST_F(CurlTransport, ARequestWithAKeyIsSentOnceWhenItsReplyIsLost)
{
    // The proxy keeps connections alive and drops the replies to the posts, as a service that commits and dies.
    test_support::DroppingProxy proxy(server.port());
    // Ten drops are allowed for one post, so a client that sent it again would lose that reply
    // too, and the repeat would show in the recorded keys.
    proxy.drop_replies("/echo", 10);
    // The open connection matters: libcurl sends a request again by itself when a reused
    // connection dies before any reply, and that is what must not happen to the post.
    ASSERT_TRUE(fetch(*http, get(proxy.url("/ok")))) << "a connection is open for the post to reuse";
    // The fourth member is the key that marks a request as one to send only once.
    HttpRequest once { Method::post, proxy.url("/echo"), { { "amount", "10" } }, "key-1" };
    auto outcome = fetch(*http, once);
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->succeeded);
    // The request went out but no reply came back, so the caller cannot know whether the service
    // acted on it.
    EXPECT_EQ(outcome->delivery, platform::net::Delivery::unanswered) << outcome->error;
    EXPECT_EQ(proxy.keys_sent_to("/echo"), std::vector<std::string> { "key-1" }) << "sent once, with its key";

    // A read on a connection that dies is still sent again, and answered.
    proxy.drop_replies("/ok", 1);
    auto read = fetch(*http, get(proxy.url("/ok")));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->succeeded) << read->error;
    // Three reads reached the proxy: the one that opened the connection, the one whose reply was
    // dropped, and its repeat. None of them carried a key.
    EXPECT_EQ(proxy.keys_sent_to("/ok"), (std::vector<std::string> { "", "", "" }));
}

TEST_F(CurlTransport, AFailureSaysWhetherTheRequestWasSent)
{
    using namespace std::chrono_literals;
    using platform::net::Delivery;
    using test_support::RawPace;
    test_support::UnansweredListener silent_host;
    test_support::RawReplyServer dropped("");
    test_support::RawReplyServer cut_short("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n[{\"status\":1}");
    test_support::RawReplyServer mute("", RawPace::at_once_then_hold);
    const std::string nowhere = "http://127.0.0.1:" + std::to_string(test_support::closed_loopback_port()) + "/x";
    auto limited
        = platform::net::make_curl_transport({ .ca_file = "", .connect_timeout = 300ms, .total_timeout = 900ms });
    const platform::net::Form small { { "amount", "10" } };
    // Far more than the socket buffers hold, so that most of it is still unsent when the server hangs up.
    const platform::net::Form large { { "SelectBtn", std::string(32 << 20, 'x') } };
    struct Case {
        const char* name;
        std::string url;
        // A reference, so that the 32 MiB form is not copied into the table; the forms must
        // outlive the cases.
        const platform::net::Form& form;
        Delivery delivery;
    };
    // not_sent covers requests that never left whole, unanswered those that left whole but got no
    // complete reply, and answered any full reply, an error status included. The same dropping
    // server serves two rows: a small form gets through before the close, the large one does not.
    const Case cases[] = {
        { "nothing listens", nowhere, small, Delivery::not_sent },
        { "connection never answered", silent_host.url("/x"), small, Delivery::not_sent },
        { "an address the client refuses", "ftp://127.0.0.1/x", small, Delivery::not_sent },
        { "closed after the head, the body not written whole", dropped.url("/x"), large, Delivery::not_sent },
        { "read and closed without a reply", dropped.url("/x"), small, Delivery::unanswered },
        { "reply cut short", cut_short.url("/x"), small, Delivery::unanswered },
        { "held open without a reply", mute.url("/x"), small, Delivery::unanswered },
        { "an error status", server.url("/error"), small, Delivery::answered },
        { "a reply", server.url("/echo"), small, Delivery::answered },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The requests carry a key, so one whose reply is lost is not sent a second time and its
        // delivery describes a single attempt.
        auto outcome = fetch(*limited, { Method::post, c.url, c.form, "key-1" });
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->delivery, c.delivery) << outcome->error;
    }
}

TEST_F(CurlTransport, ConnectionsAreReused)
{
    // The fetches run one after the other, so the first connection is idle by the time the second
    // request needs one.
    auto first = fetch(*http, get(server.url("/port")));
    auto second = fetch(*http, get(server.url("/port")));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->body, second->body) << "the second request came from the same client port";
}

TEST_F(CurlTransport, ASlowReplyNeverBlocksAPumpAndArrivesLater)
{
    std::optional<HttpOutcome> outcome;
    http->start(get(server.url("/slow")), [&](HttpOutcome done) { outcome = std::move(done); });
    // The gate stays shut during these rounds. A pump that blocked for the reply would return only
    // after the handler's own 10 s had run out, with the outcome set, and the check below would
    // fail.
    for (int frame = 0; frame < 30; ++frame) {
        http->wait(2);
        http->pump();
    }
    EXPECT_FALSE(outcome) << "thirty frames went by while the server held the reply";
    EXPECT_EQ(http->in_flight(), 1u);
    // Opened only after the checks above, so that the reply cannot arrive before them.
    slow_gate.open();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!outcome && std::chrono::steady_clock::now() < deadline) {
        http->wait(10);
        http->pump();
    }
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->body, "late");
}

TEST_F(CurlTransport, ACancelledRequestIsRemovedAtOnceAndNeverAnswered)
{
    bool answered = false;
    auto id = http->start(get(server.url("/slow")), [&](HttpOutcome) { answered = true; });
    // Pumped once before the cancel, so that the transport has had a chance to begin the transfer.
    http->pump();
    http->cancel(id);
    // Checked before any further pump: the cancel itself takes the request off the count.
    EXPECT_EQ(http->in_flight(), 0u);
    slow_gate.open();
    // With the gate open the server is free to reply, and these rounds give a late answer the
    // chance to reach a callback that should be gone.
    for (int frame = 0; frame < 20; ++frame) {
        http->wait(5);
        http->pump();
    }
    EXPECT_FALSE(answered);
    auto after = fetch(*http, get(server.url("/ok")));
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->succeeded) << "the transport goes on serving after a cancel";
}

TEST_F(CurlTransport, CallbacksMayStartAndCancelRequests)
{
    std::vector<std::string> bodies;
    std::optional<HttpOutcome> chained;
    // This callback runs inside pump(), so its calls to start and cancel re-enter the transport
    // while it is handing out outcomes.
    http->start(get(server.url("/ok")), [&](HttpOutcome done) {
        bodies.push_back(done.body);
        auto doomed = http->start(get(server.url("/slow")), [&](HttpOutcome) { bodies.push_back("never"); });
        // Cancelled before it was ever pumped; its callback would add "never" to the list.
        http->cancel(doomed);
        http->start(get(server.url("/html")), [&](HttpOutcome next) { chained = std::move(next); });
    });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits for the chained reply and not the first one, since only that shows that a request
    // started inside a callback is carried through.
    while (!chained && std::chrono::steady_clock::now() < deadline) {
        http->wait(10);
        http->pump();
    }
    ASSERT_TRUE(chained);
    EXPECT_EQ(bodies, (std::vector<std::string> { R"([{"status":1}])" }));
    EXPECT_EQ(http->in_flight(), 0u);
}

TEST_F(CurlTransport, PlainHttpToALoopbackHostBypassesAProxy)
{
    // libcurl takes its proxy from this variable. The address is from a block reserved for
    // documentation, so a request sent through it would not reach the test server.
    setenv("http_proxy", "http://192.0.2.1:9", 1);
    auto outcome = fetch(*http, get(server.url("/ok")));
    // Removed before the first assertion, because a failing ASSERT leaves the test and would pass
    // the setting on to the tests that follow.
    unsetenv("http_proxy");
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->succeeded) << outcome->error;
}

TEST(UrlPolicy, PlainHttpOnlyForLoopbackHosts)
{
    struct Case {
        const char* url;
        bool allowed;
    };
    // Scheme and host are compared without regard to case, and the whole 127 block counts as
    // loopback. The refused rows include hosts that merely begin like a loopback one, and a
    // loopback address placed before "@", where it is a user name and not the host.
    const Case cases[] = {
        { "https://matka.example/api/login.php", true },
        { "HTTPS://Matka.Example/api/", true },
        { "https://127.0.0.1:8443/api/", true },
        { "http://127.0.0.1:8080/api/", true },
        { "http://127.9.8.7/api/", true },
        { "http://localhost:8080/api/", true },
        { "http://LOCALHOST/api/", true },
        { "http://[::1]:8080/api/", true },
        { "http://matka.example/api/", false },
        { "http://10.0.0.5/api/", false },
        { "http://128.0.0.1/api/", false },
        { "http://127.0.0.1.matka.example/api/", false },
        { "http://localhost.matka.example/api/", false },
        { "http://127.0.0.1@matka.example/api/", false },
        { "http://[::2]/api/", false },
        { "http://[::ffff:10.0.0.1]/api/", false },
        { "ftp://127.0.0.1/api/", false },
        { "file:///etc/passwd", false },
        { "gopher://localhost/", false },
        { "not a url", false },
        { "", false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto check = platform::net::check_url(c.url);
        EXPECT_EQ(check.allowed, c.allowed);
        // A refusal always comes with a reason, and an allowed URL has none.
        EXPECT_EQ(check.refusal.empty(), c.allowed) << check.refusal;
    }
}

TEST(UrlPolicy, ARefusedUrlFailsAtTheNextPumpWithoutConnecting)
{
    test_support::RawReplyServer listener("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    auto http = platform::net::make_curl_transport();
    std::optional<HttpOutcome> outcome;
    // The refused URL names a host that resolves to the listener, so a connection would be seen.
    std::string url = listener.url("/api/x");
    // Swaps only the scheme and keeps the host, port and path, so the URL still points at the
    // listener.
    url.replace(0, std::string("http://127.0.0.1").size(), "ftp://127.0.0.1");
    http->start(get(url), [&](HttpOutcome done) { outcome = std::move(done); });
    EXPECT_FALSE(outcome) << "not inside start()";
    // A refused request counts as in flight until a pump has delivered its outcome, just like one
    // that was sent.
    EXPECT_EQ(http->in_flight(), 1u);
    // A single pump without a wait has to be enough, as there is no network activity to wait for.
    http->pump();
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->succeeded);
    EXPECT_EQ(outcome->status, 0);
    EXPECT_FALSE(outcome->error.empty());
    EXPECT_EQ(http->in_flight(), 0u);
    EXPECT_EQ(listener.connections(), 0);

    std::optional<HttpOutcome> plain;
    http->start(get("http://matka.example/api/market.php"), [&](HttpOutcome done) { plain = std::move(done); });
    http->pump();
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->succeeded);
    // The error has to name https, so that whoever reads it learns what the URL lacks.
    EXPECT_NE(plain->error.find("https"), std::string::npos) << plain->error;
}

TEST(Tls, PeerVerificationIsAlwaysOnAndACaFileCanBeTrusted)
{
    test_support::TempDir dir;
    // Each certificate has a directory of its own, so the files of one cannot replace those of the
    // other.
    test_support::TempDir other_dir;
    test_support::TestCertificate identity(dir.path(), { "localhost" }, { "127.0.0.1" });
    // Carries the same names as the server's certificate, so trusting it instead can fail only
    // because it is a different certificate, not because of a name.
    test_support::TestCertificate stranger(other_dir.path(), { "localhost" }, { "127.0.0.1" });
    test_support::LoopbackServer server(identity);
    server.http().Get("/ok", [](const auto&, auto& res) { res.set_content("secure", "text/plain"); });
    server.start();

    struct Case {
        const char* name;
        std::string ca_file;
        std::string url;
        bool succeeded;
    };
    // An empty ca_file leaves the system's CAs in charge. The certificate lists both the IP
    // address and the host name, so either form of the URL passes once it is trusted. A missing CA
    // file gives an ordinary failed outcome.
    const Case cases[] = {
        { "the system's CAs do not know a self-signed service", "", server.url("/ok"), false },
        { "the service's own certificate as CA file, by IP", identity.cert_file(), server.url("/ok"), true },
        { "the same by host name", identity.cert_file(), server.url("/ok", "localhost"), true },
        { "another certificate as CA file", stranger.cert_file(), server.url("/ok"), false },
        { "a CA file that does not exist", (dir.path() / "missing.pem").string(), server.url("/ok"), false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The CA file is fixed when a transport is made. A new one for each case also keeps a
        // connection accepted in one case from being reused in the next.
        auto http = platform::net::make_curl_transport({ c.ca_file });
        auto outcome = fetch(*http, get(c.url));
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->succeeded, c.succeeded) << outcome->error;
        if (c.succeeded) {
            EXPECT_EQ(outcome->body, "secure");
        }
    }
}

TEST(Tls, TheHostNameIsVerifiedToo)
{
    test_support::TempDir dir;
    // Lists one DNS name and no IP address, while the request below goes to the server by IP.
    test_support::TestCertificate dns_only(dir.path(), { "service.matka.example" }, {});
    test_support::LoopbackServer server(dns_only);
    server.http().Get("/ok", [](const auto&, auto& res) { res.set_content("secure", "text/plain"); });
    server.start();
    // The certificate is trusted as its own CA file, which leaves the mismatch of names as the
    // reason to fail.
    auto http = platform::net::make_curl_transport({ dns_only.cert_file() });
    auto outcome = fetch(*http, get(server.url("/ok")));
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->succeeded) << "a trusted certificate for another name";
}

}
