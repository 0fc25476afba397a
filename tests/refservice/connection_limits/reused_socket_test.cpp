// A served connection's request deadline belongs to that connection: a thread that goes on to a new connection
// whose socket has the number of the one it closed must not hold the new one to the old deadline, as in the TLS
// handshake, which the library runs before it waits for a request.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

// The library's waits the connection limits replace; its header does not declare them.
namespace httplib::detail {

ssize_t select_read(int sock, time_t sec, time_t usec);
bool keep_alive(int sock, time_t keep_alive_timeout_sec);

} // namespace httplib::detail

namespace {

TEST(ConnectionLimits, ASocketNumberUsedAgainIsNotHeldToTheDeadlineOfTheConnectionItClosed)
{
    int ended[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ended), 0);
    ASSERT_EQ(::write(ended[1], "G", 1), 1);
    // A request starts on the served side and the connection ends after it.
    ASSERT_TRUE(httplib::detail::keep_alive(ended[0], 1));
    ASSERT_GT(httplib::detail::select_read(ended[0], 5, 0), 0);
    const int served = ended[0];
    httplib::detail::close_socket(ended[0]);
    ::close(ended[1]);
    // Past that request's own time limit, a new connection gets the same socket number with bytes waiting.
    std::this_thread::sleep_for(std::chrono::seconds(11));
    int next[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, next), 0);
    ASSERT_EQ(next[0], served);
    ASSERT_EQ(::write(next[1], "H", 1), 1);

    EXPECT_GT(httplib::detail::select_read(next[0], 5, 0), 0);
    ::close(next[0]);
    ::close(next[1]);
}

} // namespace
