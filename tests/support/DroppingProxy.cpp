// The reply-dropping proxy of the tests.
#include "tests/support/DroppingProxy.h"

#include "tests/support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>

namespace test_support {

namespace {

// Relays HTTP requests from test clients to a target port, one thread per client connection, and
// can withhold a reply after the target has given it. The acceptor thread hands each accepted
// socket to serve(), which reads a request, records its path and key, forwards it with pass_on()
// and asks take_drop() whether the reply goes back or the connection ends. The rules, the record
// of requests and the client and thread lists are shared with the test's thread under m_mutex.
// Client sockets are closed only by the destructor, once the threads have been joined.
std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The value of a header in a message head, or nullopt without it.
std::optional<std::string> header(const std::string& head, const std::string& name)
{
    // The search includes the preceding line break, so the name matches only at the start of a
    // line, and the request line itself is never taken for a header. Lowercasing keeps the length,
    // so the position found also holds in the original text.
    const std::size_t at = lowercase(head).find("\r\n" + lowercase(name) + ":");
    if (at == std::string::npos)
        return std::nullopt;
    // The 3 covers the line break and the colon. The head passed in must keep the line break after
    // its last header, which is why callers cut it at the blank line's position plus 2.
    const std::size_t from = head.find_first_not_of(' ', at + 3 + name.size());
    const std::size_t end = head.find("\r\n", from);
    return head.substr(from, end - from);
}

// One whole HTTP message read from the socket, head and body (by Content-Length, or up to the close when the
// message has none and to_close says so); nullopt when the peer closed first or went quiet for five seconds, or
// when the proxy stops.
std::optional<std::string> read_message(int fd, const std::atomic<bool>& stopping, bool to_close)
{
    std::string message;
    // npos means the full length is not known yet. No message size reaches it, so the loop keeps
    // reading until the head gives a length or the peer closes.
    std::size_t whole = std::string::npos;
    char buffer[16384];
    int quiet_polls = 0;
    while (!stopping && quiet_polls < 50) {
        pollfd readable { fd, POLLIN, 0 };
        if (::poll(&readable, 1, 100) <= 0) {
            ++quiet_polls;
            continue;
        }
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        // A close counts as the end of the message only when no length was announced; a body cut
        // short of its Content-Length gives nullopt.
        if (got <= 0)
            return to_close && whole == std::string::npos && !message.empty() ? std::optional(message) : std::nullopt;
        quiet_polls = 0;
        message.append(buffer, static_cast<std::size_t>(got));
        const std::size_t head_end = message.find("\r\n\r\n");
        if (whole == std::string::npos && head_end != std::string::npos) {
            const auto length = header(message.substr(0, head_end + 2), "Content-Length");
            // With the blank line found at 80 and a Content-Length of 12, the message is whole at
            // 80 + 4 + 12 = 96 bytes. A request without the header is taken to have no body.
            if (length || !to_close)
                whole = head_end + 4 + (length ? std::stoul(*length) : 0);
        }
        if (message.size() >= whole)
            return message;
    }
    return std::nullopt;
}

bool send_all(int fd, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed peer into an error return instead of a SIGPIPE that would end the test program.
        const ssize_t wrote = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0)
            return false;
        sent += static_cast<std::size_t>(wrote);
    }
    return true;
}

}

// m_acceptor is declared last in the class, so its thread starts when the port, listener, mutex
// and lists already exist.
DroppingProxy::DroppingProxy(int target_port)
    : m_target(target_port), m_listener(listen_on_loopback(m_port)), m_acceptor([this] { accept_connections(); })
{ }

DroppingProxy::~DroppingProxy()
{
    m_stopping = true;
    // Once the acceptor is joined, no client or thread can be added, so the loops below see the
    // final lists.
    m_acceptor.join();
    {
        std::lock_guard lock(m_mutex);
        // Shutting the sockets down wakes threads waiting for a request. The lock is released
        // before the joins because serve() takes it too.
        for (int client : m_clients)
            ::shutdown(client, SHUT_RDWR);
    }
    for (auto& thread : m_threads)
        thread.join();
    for (int client : m_clients)
        ::close(client);
    ::close(m_listener);
}

// The path must be given without a query string, since serve() cuts that off before comparing.
void DroppingProxy::drop_replies(std::string path, int count, std::function<void()> then)
{
    std::lock_guard lock(m_mutex);
    m_rules.push_back({ std::move(path), count, std::move(then) });
}

std::string DroppingProxy::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<std::string> DroppingProxy::keys_sent_to(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> keys;
    for (const auto& [seen_path, key] : m_seen) {
        if (seen_path == path)
            keys.push_back(key);
    }
    return keys;
}

void DroppingProxy::accept_connections()
{
    while (!m_stopping) {
        pollfd ready { m_listener, POLLIN, 0 };
        // The 20 ms limit lets the loop notice m_stopping even when nobody connects.
        if (::poll(&ready, 1, 20) <= 0)
            continue;
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            continue;
        std::lock_guard lock(m_mutex);
        m_clients.push_back(client);
        m_threads.emplace_back([this, client] { serve(client); });
    }
}

void DroppingProxy::serve(int client)
{
    while (auto request = read_message(client, m_stopping, false)) {
        const std::string head = request->substr(0, request->find("\r\n"));
        // For "POST /a/b.php?x=1 HTTP/1.1" the path starts at 5 and becomes "/a/b.php".
        const std::size_t path_start = head.find(' ') + 1;
        std::string path = head.substr(path_start, head.find(' ', path_start) - path_start);
        path = path.substr(0, path.find('?'));
        {
            std::lock_guard lock(m_mutex);
            // Recorded before forwarding, so a request has its entry even when the target gives no
            // reply.
            m_seen.emplace_back(
                path, header(request->substr(0, request->find("\r\n\r\n") + 2), "Idempotency-Key").value_or(""));
        }
        const std::string reply = pass_on(*request);
        std::function<void()> then;
        // An empty reply ends the connection without using up a drop rule, because take_drop() is
        // then not called. The follow-up runs with the mutex free, so it may call drop_replies()
        // or set_target().
        if (reply.empty() || take_drop(path, then)) {
            if (then)
                then();
            break;
        }
        if (!send_all(client, reply))
            break;
    }
    ::shutdown(client, SHUT_RDWR);
}

// Opens a new upstream connection per request and reads m_target each time, so a changed target
// applies from the next request on.
std::string DroppingProxy::pass_on(const std::string& request) const
{
    const int upstream = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(m_target.load()));
    std::string reply;
    if (::connect(upstream, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && send_all(upstream, request))
        reply = read_message(upstream, m_stopping, true).value_or("");
    ::close(upstream);
    return reply;
}

// Rules for the same path are used up in the order they were added. With counts 1 and 2, the first
// drop runs the first rule's follow-up, the next two run the second's, and the fourth reply goes
// through.
bool DroppingProxy::take_drop(const std::string& path, std::function<void()>& then)
{
    std::lock_guard lock(m_mutex);
    for (Rule& rule : m_rules) {
        if (rule.path == path && rule.count > 0) {
            --rule.count;
            then = rule.then;
            return true;
        }
    }
    return false;
}

}
