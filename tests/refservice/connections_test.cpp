// The matka-service program on real sockets against clients that misbehave or crowd in: slow and silent clients,
// a client that half-closes after its request, 64 kept-alive connections at once, and a second service on a port
// in use. Every wait here is bounded, so a fault fails the test instead of hanging it.
#include "tests/refservice/PeakMemory.h"
#include "tests/refservice/ServiceFixture.h"
#include "tests/support/Processes.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <latch>

namespace refservice_test {
namespace {

using Clock = std::chrono::steady_clock;

// A raw loopback connection, closed when it goes.
class RawConnection {
public:
    // A failed connect does not throw; it is kept for connected(), which the tests assert before
    // they use the connection.
    explicit RawConnection(int port) : m_fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() { ::close(m_fd); }
    // A copy would close the same descriptor twice, and the second close could hit an unrelated
    // socket that had since been given the number.
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return m_connected; }
    bool send(const std::string& bytes)
    {
        // The dripping test keeps writing after the service has hung up. MSG_NOSIGNAL turns that
        // into a failed send, where a SIGPIPE would end the whole test program. A partial send
        // counts as failure too.
        return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // Ends only the sending direction; the reply can still be read.
    void close_sending() { ::shutdown(m_fd, SHUT_WR); }

    // Has the service closed its end? (Nothing it sent is expected before that.)
    bool closed_by_service()
    {
        // A zero timeout makes this a look, not a wait: with nothing to read the connection counts
        // as open.
        pollfd target { m_fd, POLLIN, 0 };
        if (::poll(&target, 1, 0) <= 0)
            return false;
        char byte = 0;
        // An end of stream gives 0 and a reset gives -1, and both mean closed. A byte that does
        // arrive is consumed and counts as still open.
        return ::recv(m_fd, &byte, 1, MSG_DONTWAIT) <= 0;
    }

    // Everything until the service closes, or until the time is up.
    std::string read_all(std::chrono::milliseconds limit)
    {
        std::string text;
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            pollfd target { m_fd, POLLIN, 0 };
            // Worked out anew for each read, so the limit covers the whole reply and a service
            // that trickles bytes can't stretch it.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            // At least 1 ms, because the deadline may pass between the loop test and this line,
            // and poll takes a negative timeout as wait forever.
            if (::poll(&target, 1, static_cast<int>(std::max<long long>(left, 1))) <= 0)
                break;
            char buffer[4096];
            const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
            // Closed or failed, what has arrived so far is returned and the caller judges it.
            if (got <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(got));
        }
        return text;
    }

private:
    int m_fd;
    bool m_connected = false;
};

// The timeouts of 2 seconds keep a starved service from hanging the test: the request then fails
// and the answer is false.
bool healthy(int port)
{
    httplib::Client http("127.0.0.1", port);
    http.set_connection_timeout(2);
    http.set_read_timeout(2);
    auto reply = http.Get("/health");
    return reply && reply->status == 200 && reply->body.find("\"ok\"") != std::string::npos;
}

TEST(Connections, SlowAndSilentClientsNeitherStarveOthersNorStayForever)
{
    test_support::ServiceProcess service({ "--quiet" });
    // 48 silent and 48 dripping clients make 96 connections held open while the health checks ask
    // for service.
    constexpr int each = 48;
    std::vector<std::unique_ptr<RawConnection>> silent, dripping;
    for (int i = 0; i < each; ++i) {
        silent.push_back(std::make_unique<RawConnection>(service.port()));
        dripping.push_back(std::make_unique<RawConnection>(service.port()));
        ASSERT_TRUE(silent.back()->connected() && dripping.back()->connected());
    }
    // A header that never ends, one byte a second.
    const std::string drip = "GET /health HTTP/1.1\r\nX-Slow: " + std::string(64, 'a');
    const auto start = Clock::now();
    auto since_start = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    std::size_t dripped = 0;
    int slowest_ms = 0;
    int silent_open_after_idle = 0;
    int dripping_open_after_limit = 0;
    while (since_start() < 14) {
        // The count of bytes sent doubles as the second at which the next one is due. About 14 of
        // the 94 bytes go out before the loop ends, so the service never sees a complete request.
        if (since_start() >= dripped) {
            for (auto& connection : dripping)
                connection->send(drip.substr(dripped % drip.size(), 1));
            ++dripped;
        }
        // Others are served at once all along.
        if (since_start() < 3) {
            // Probed only in the first 3 seconds, while the clients still hold their connections;
            // the slowest answer is judged at the end.
            const auto sent = Clock::now();
            EXPECT_TRUE(healthy(service.port()));
            slowest_ms = std::max<int>(slowest_ms,
                static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count()));
        }
        // Idle connections are let go after the keep-alive time, a request that takes too long after its limit.
        if (since_start() >= 8 && silent_open_after_idle == 0)
            for (auto& connection : silent)
                silent_open_after_idle += !connection->closed_by_service();
        // The dripping clients get until 13 seconds, since their bytes keep them from being idle
        // and only the limit on a whole request can end them.
        if (since_start() >= 13 && dripping_open_after_limit == 0)
            for (auto& connection : dripping)
                dripping_open_after_limit += !connection->closed_by_service();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_LT(slowest_ms, 1000);
    EXPECT_EQ(silent_open_after_idle, 0);
    EXPECT_EQ(dripping_open_after_limit, 0);
    EXPECT_TRUE(healthy(service.port()));
}

TEST(Connections, AClientThatHalfClosesAfterItsRequestGetsTheReply)
{
    test_support::ServiceProcess service({ "--quiet" });
    // The Content-Length of 15 is exactly the size of "verToken=absent". An unknown token is still
    // answered with a 200 and a status of 0 in the body, and the market list is empty because none
    // was added.
    const struct {
        std::string request;
        std::string reply_holds;
    } cases[] = {
        { "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "\"ok\"" },
        { "POST /api/market.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
          "Content-Length: 0\r\n\r\n",
            "[]" },
        { "POST /api/livewalletdata.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
          "application/x-www-form-urlencoded\r\n"
          "Content-Length: 15\r\n\r\nverToken=absent",
            "\"status\":0" },
    };
    for (const auto& c : cases) {
        RawConnection connection(service.port());
        ASSERT_TRUE(connection.connected());
        ASSERT_TRUE(connection.send(c.request));
        connection.close_sending();
        // The requests don't ask for the connection to be closed, so this returns when the service
        // closes its side or after 5 seconds with what has come.
        const std::string reply = connection.read_all(std::chrono::seconds(5));
        // Searching backwards from position 0 matches only at the very start, so this is a prefix
        // check.
        EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << c.request << "\n" << reply;
        EXPECT_NE(reply.find(c.reply_holds), std::string::npos) << reply;
    }
}

TEST(Connections, SixtyFourKeptAliveConnectionsOpenedAtOnceAreAllAnswered)
{
    test_support::ServiceProcess service({ "--quiet" });
    constexpr int connections = 64;
    std::atomic<int> answered { 0 };
    // Holds the threads back until all 64 exist, so that the connections arrive together and not
    // one by one.
    std::latch start(connections);
    std::latch done(connections);
    std::vector<std::thread> threads;
    for (int c = 0; c < connections; ++c) {
        threads.emplace_back([&] {
            httplib::Client http("127.0.0.1", service.port());
            http.set_keep_alive(true);
            http.set_connection_timeout(3);
            http.set_read_timeout(3);
            start.arrive_and_wait();
            if (auto reply = http.Get("/health"); reply && reply->status == 200)
                ++answered;
            // Each stays connected, idle, until all have had their turn.
            done.arrive_and_wait();
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(answered, connections);
}

// Stalled clients are let go only after the time limits, so while they are held every other client must still
// find a connection thread at once.
TEST(Connections, SixHundredStalledConnectionsLeaveOthersServedAtOnce)
{
    test_support::ServiceProcess service({ "--quiet" });
    std::vector<std::unique_ptr<RawConnection>> stalled;
    for (int i = 0; i < 600; ++i) {
        stalled.push_back(std::make_unique<RawConnection>(service.port()));
        ASSERT_TRUE(stalled.back()->connected());
        if (i % 2 == 1)
            stalled.back()->send("POST /api/market.php HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int slowest_ms = 0;
    for (int i = 0; i < 10; ++i) {
        const auto sent = Clock::now();
        EXPECT_TRUE(healthy(service.port()));
        slowest_ms = std::max<int>(slowest_ms,
            static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count()));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_LT(slowest_ms, 1000);
}

// The start of a chunked request to `path`, whose body then comes as chunks of 64 KiB.
std::string chunked_head(const std::string& method, const std::string& path)
{
    return method + " " + path
        + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
          "Transfer-Encoding: chunked\r\n\r\n";
}

// Sends a chunked body of about `bytes` (until the service stops taking it) and returns the reply.
std::string send_chunked(int port, const std::string& method, const std::string& path, std::size_t bytes)
{
    RawConnection connection(port);
    if (!connection.connected())
        return {};
    std::thread sender([&] {
        static const std::string chunk = "10000\r\n" + std::string(0x10000, 'a') + "\r\n";
        bool taken = connection.send(chunked_head(method, path));
        for (std::size_t sent = 0; taken && sent < bytes; sent += 0x10000)
            taken = connection.send(chunk);
        if (taken)
            connection.send("0\r\n\r\n");
    });
    std::string reply = connection.read_all(std::chrono::seconds(20));
    connection.close_sending();
    sender.join();
    return reply;
}

TEST(Connections, ChunkedBodiesStopAtTheBodyLimit)
{
    Service service;
    const struct {
        const char* method;
        const char* path;
        std::size_t bytes;
        const char* status_line;
    } cases[] = {
        { "POST", "/api/market.php", 3 * 1024 * 1024, "HTTP/1.1 413" },
        { "POST", "/api/getway/index.php", 3 * 1024 * 1024, "HTTP/1.1 413" },
        { "POST", "/api/nosuch.php", 3 * 1024 * 1024, "HTTP/1.1 413" },
        { "PUT", "/api/market.php", 3 * 1024 * 1024, "HTTP/1.1 413" },
        { "POST", "/api/market.php", 64 * 1024, "HTTP/1.1 200" },
    };
    for (const auto& c : cases) {
        const std::string reply = send_chunked(service.port(), c.method, c.path, c.bytes);
        EXPECT_EQ(reply.rfind(c.status_line, 0), 0u) << c.method << " " << c.path << ": " << reply.substr(0, 100);
    }
}

// Every route, the unknown ones and the payment page's form too, holds an upload to the body limit: the library
// itself reads a chunked body whole wherever no handler of the service reads it.
TEST(Connections, LargeUploadsOnManyConnectionsAtOnceKeepMemoryBounded)
{
    Service service;
    const struct {
        const char* method;
        const char* path;
    } cases[] = {
        { "POST", "/api/betplace.php" },
        { "POST", "/api/getway/index.php" },
        { "POST", "/api/nosuch.php" },
        { "PUT", "/api/market.php" },
        { "PATCH", "/health" },
    };
    for (const auto& c : cases) {
        constexpr int uploads = 8;
        PeakMemory memory;
        std::vector<std::thread> threads;
        std::atomic<int> refused { 0 };
        for (int i = 0; i < uploads; ++i)
            threads.emplace_back([&] {
                const std::string reply = send_chunked(service.port(), c.method, c.path, 32 * 1024 * 1024);
                refused += reply.rfind("HTTP/1.1 413", 0) == 0;
            });
        for (auto& thread : threads)
            thread.join();
        EXPECT_EQ(refused, uploads) << c.method << " " << c.path;
        // Each upload is held to the 2 MiB limit; read whole they would take 256 MiB.
        if (memory_is_measured) {
            EXPECT_LT(memory.grown_mib(), 64) << c.method << " " << c.path;
        }
    }
}

TEST(Connections, ASecondServiceOnAPortInUseRefusesToStart)
{
    test_support::ServiceProcess first({ "--quiet" });
    // A data directory of its own leaves the port as the only thing the two services contend for.
    test_support::TempDir other;
    std::string printed;
    const int exit_code = run_program(
        "--quiet --data-dir " + other.path().string() + " --listen 127.0.0.1:" + std::to_string(first.port()), printed);
    EXPECT_NE(exit_code, 0);
    // The exit code alone would also be non-zero for a bad argument or a crash, so the printed
    // reason is checked as well.
    EXPECT_NE(printed.find("Address already in use"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("listening"), std::string::npos) << printed;
    // The service that was there first must not have suffered from the attempt.
    EXPECT_TRUE(healthy(first.port()));
}

} // namespace
} // namespace refservice_test
