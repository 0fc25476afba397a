// Loopback servers for socket tests.
#include "tests/support/LoopbackServer.h"

#include "tests/support/TestCertificate.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <thread>

namespace test_support {

// Provides loopback endpoints that behave well or badly in chosen ways: a real HTTP or HTTPS
// server, one that writes fixed bytes, a listener that leaves connection attempts unanswered, and
// a port that refuses them. The raw-socket ones get their port from this function, which binds to
// port 0 so that the kernel picks a free one, then reads the choice back. The two servers each run
// one thread, which their destructor stops and joins before the sockets or server object go away.
// The caller owns the descriptor returned here.
int listen_on_loopback(int& port, int backlog)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        throw std::runtime_error("socket");
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, backlog) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port = ntohs(address.sin_port);
    return fd;
}

LoopbackServer::LoopbackServer() : m_server(std::make_unique<httplib::Server>()) { }

// The httplib server reports unusable certificate or key files through is_valid() rather than by
// throwing, so the check below makes a bad identity fail here instead of at the first request.
LoopbackServer::LoopbackServer(const TestCertificate& identity)
    : m_server(std::make_unique<httplib::SSLServer>(identity.cert_file().c_str(), identity.key_file().c_str())),
      m_tls(true)
{
    if (!m_server->is_valid())
        throw std::runtime_error("the TLS server does not accept its certificate");
}

LoopbackServer::~LoopbackServer()
{
    m_server->stop();
    // The thread exists only if start() got as far as creating it.
    if (m_thread.joinable())
        m_thread.join();
}

void LoopbackServer::start()
{
    // Without TCP_NODELAY (which accepted sockets inherit) a reply written in two parts waits for the client's
    // delayed acknowledgement, some 40 ms per request.
    m_server->set_socket_options([](socket_t socket) {
        httplib::default_socket_options(socket);
        int on = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    });
    // Binding happens on the caller's thread, so the port is known, and a bind failure is thrown
    // to the caller, before the serving thread starts.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("cannot bind 127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // listen_after_bind() runs on the other thread, so this waits until it has begun; after five
    // seconds start() throws rather than hang the test.
    while (!m_server->is_running()) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the loopback server did not start");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Before start() the port is still 0, so the URL is usable only afterwards.
std::string LoopbackServer::url(const std::string& path, const std::string& host) const
{
    return std::string(m_tls ? "https://" : "http://") + host + ":" + std::to_string(m_port) + path;
}

// m_thread is declared last, so serve() starts with the listener and the atomics already
// initialised.
RawReplyServer::RawReplyServer(std::string reply, RawPace pace)
    : m_reply(std::move(reply)), m_pace(pace), m_listener(listen_on_loopback(m_port)), m_thread([this] { serve(); })
{ }

RawReplyServer::~RawReplyServer()
{
    m_stopping = true;
    // m_held is filled by the serving thread alone, so after the join it can be read without a
    // lock. The join can take up to two seconds if the thread is waiting on a silent client.
    m_thread.join();
    for (int connection : m_held)
        ::close(connection);
    ::close(m_listener);
}

std::string RawReplyServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void RawReplyServer::serve()
{
    while (!m_stopping) {
        pollfd ready { m_listener, POLLIN, 0 };
        if (::poll(&ready, 1, 20) <= 0)
            continue;
        int connection = ::accept(m_listener, nullptr, nullptr);
        if (connection < 0)
            continue;
        // Counted on accept, so a client that connects and sends nothing is included.
        ++m_connections;
        // The request head ends with an empty line; its body, if any, is not waited for.
        std::string head;
        char buffer[4096];
        // The blank line may arrive split over two reads, so the whole head is searched each time.
        // A client that closes or stays quiet for two seconds ends the wait, and the reply is
        // attempted anyway.
        while (head.find("\r\n\r\n") == std::string::npos) {
            pollfd readable { connection, POLLIN, 0 };
            if (::poll(&readable, 1, 2000) <= 0)
                break;
            ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            head.append(buffer, static_cast<std::size_t>(got));
        }
        write_reply(connection);
        // A held connection stays open but is not read again; the loop moves on to the next
        // client.
        if (m_pace == RawPace::at_once_then_close)
            ::close(connection);
        else
            m_held.push_back(connection);
    }
}

void RawReplyServer::write_reply(int connection)
{
    if (m_pace != RawPace::drip_then_hold) {
        // An empty reply sends nothing: the client sees a bare close or silence, depending on the
        // pace.
        if (!m_reply.empty())
            ::send(connection, m_reply.data(), m_reply.size(), MSG_NOSIGNAL);
        return;
    }
    for (char byte : m_reply) {
        // A 40-byte reply takes about two seconds, during which no other connection is served.
        // Checking m_stopping before each byte keeps the destructor from waiting for the rest.
        if (m_stopping || ::send(connection, &byte, 1, MSG_NOSIGNAL) != 1)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

UnansweredListener::UnansweredListener() : m_listener(listen_on_loopback(m_port, 0))
{
    // Connections fill the accept queue until one is no longer completed by the kernel.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(m_port));
    for (int filler = 0; filler < 16; ++filler) {
        // Non-blocking, because a blocking connect() would itself hang on the attempt that gets no
        // answer.
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (fd < 0)
            throw std::runtime_error("socket");
        m_fillers.push_back(fd);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            continue;
        pollfd writable { fd, POLLOUT, 0 };
        // A poll result of 0 means the handshake was not completed within 200 ms, so the queue is
        // full and the listener is ready for use. Other results mean this attempt was settled, and
        // another filler is tried, up to 16.
        if (::poll(&writable, 1, 200) == 0)
            return;
    }
    throw std::runtime_error("the listener's queue does not fill");
}

UnansweredListener::~UnansweredListener()
{
    for (int fd : m_fillers)
        ::close(fd);
    ::close(m_listener);
}

std::string UnansweredListener::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

int closed_loopback_port()
{
    int port = 0;
    // Listening first yields a port that was free a moment ago; once the socket is closed,
    // connections to it are refused.
    int fd = listen_on_loopback(port);
    ::close(fd);
    return port;
}

}
