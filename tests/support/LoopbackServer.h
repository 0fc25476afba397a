// Real HTTP servers on 127.0.0.1 for tests of the socket path.
//
//     test_support::LoopbackServer server;                  // or LoopbackServer(identity) for https
//     server.http().Get("/ok", [](auto&, auto& res) { res.set_content("[]", "application/json"); });
//     server.start();                                       // after the routes, before the first request
//     server.url("/ok")                                     // "http://127.0.0.1:PORT/ok"
//
//     test_support::RawReplyServer dropped("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc");
//     dropped.url("/x")                                     // answers every connection with those bytes, then closes
//     RawReplyServer dripping(text, RawPace::drip_then_hold)  // a byte every 50 ms, then the connection stays open
//     UnansweredListener full;                              // connection attempts to full.url("/x") go unanswered
#pragma once

#include <httplib.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

class TestCertificate;

class LoopbackServer {
public:
    LoopbackServer();
    // An https server with that identity.
    explicit LoopbackServer(const TestCertificate& identity);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& http() { return *m_server; }
    // Binds a free port and serves on a thread; returns when the server accepts connections.
    void start();
    int port() const { return m_port; }
    // The URL of a path on this server, by 127.0.0.1 or by another host name that resolves to it.
    std::string url(const std::string& path, const std::string& host = "127.0.0.1") const;

private:
    std::unique_ptr<httplib::Server> m_server;
    bool m_tls = false;
    int m_port = 0;
    std::thread m_thread;
};

// How a RawReplyServer writes its text: at once and closing, at once and holding the connection open, or a
// byte every 50 ms and holding it open (a reply that drips).
enum class RawPace { at_once_then_close, at_once_then_hold, drip_then_hold };

// Accepts connections one after another, reads the request head, writes a fixed text and closes (or holds the
// connection open until the server goes): replies cut short, empty replies, stalled and dripping replies and
// other broken exchanges that a real server library will not produce.
class RawReplyServer {
public:
    explicit RawReplyServer(std::string reply, RawPace pace = RawPace::at_once_then_close);
    ~RawReplyServer();
    RawReplyServer(const RawReplyServer&) = delete;
    RawReplyServer& operator=(const RawReplyServer&) = delete;

    std::string url(const std::string& path) const;
    int connections() const { return m_connections; }

private:
    void serve();
    void write_reply(int connection);

    std::string m_reply;
    RawPace m_pace;
    std::vector<int> m_held;
    int m_port = 0; // before m_listener: its initialiser fills it
    int m_listener = -1;
    std::atomic<bool> m_stopping { false };
    std::atomic<int> m_connections { 0 };
    std::thread m_thread;
};

// A socket on 127.0.0.1 that listens but never accepts, its queue filled by connections of its own, so that a
// new connection attempt is never answered (the kernel drops it), as a host that has gone silent.
class UnansweredListener {
public:
    UnansweredListener();
    ~UnansweredListener();
    UnansweredListener(const UnansweredListener&) = delete;
    UnansweredListener& operator=(const UnansweredListener&) = delete;

    std::string url(const std::string& path) const;

private:
    int m_port = 0;
    int m_listener = -1;
    std::vector<int> m_fillers;
};

// A listening socket on 127.0.0.1 at a free port, which goes to `port`.
int listen_on_loopback(int& port, int backlog = 16);

// A port on 127.0.0.1 where nothing listens (bound and closed again; nothing else on this machine takes it in
// the moment a test needs).
int closed_loopback_port();

}
