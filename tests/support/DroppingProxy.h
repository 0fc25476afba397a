// A proxy on 127.0.0.1 in front of an HTTP server on another loopback port. It passes every request on and its
// reply back, keeping the client's connections alive, except that the replies to a path the test names are
// withheld: the client's connection closes instead, as when a service commits and dies before it answers, or a
// proxy between gives up. Each request passed on is noted with its Idempotency-Key header.
//
//     test_support::DroppingProxy proxy(service.port());
//     proxy.drop_replies("/api/betplace.php", 1, [&] { ... runs after the reply came, before the drop ... });
//     proxy.url("/api/")                       // "http://127.0.0.1:PORT/api/"
//     proxy.keys_sent_to("/api/betplace.php")  // one entry per request passed on ("" without the header)
//     proxy.set_target(other.port());          // where the next requests go
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

class DroppingProxy {
public:
    explicit DroppingProxy(int target_port);
    ~DroppingProxy();
    DroppingProxy(const DroppingProxy&) = delete;
    DroppingProxy& operator=(const DroppingProxy&) = delete;

    // The next `count` requests to the path are passed on and their replies dropped; `then` runs on the proxy's
    // thread after each such reply came and before the client's connection closes.
    void drop_replies(std::string path, int count, std::function<void()> then = {});
    void set_target(int port) { m_target = port; }
    std::string url(const std::string& path) const;
    std::vector<std::string> keys_sent_to(const std::string& path) const;

private:
    struct Rule {
        std::string path;
        int count = 0;
        std::function<void()> then;
    };

    void accept_connections();
    void serve(int client);
    // The reply the target gave to these bytes, whole, or "" when it could not be reached or gave none.
    std::string pass_on(const std::string& request) const;
    // The rule's follow-up when the path's next reply is to be dropped, with whether it is.
    bool take_drop(const std::string& path, std::function<void()>& then);

    std::atomic<int> m_target;
    int m_port = 0;
    int m_listener = -1;
    std::atomic<bool> m_stopping { false };
    mutable std::mutex m_mutex;
    std::vector<Rule> m_rules;
    std::vector<std::pair<std::string, std::string>> m_seen; // path and key of every request passed on
    std::vector<int> m_clients;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};

}
