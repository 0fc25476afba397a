// Waits of the HTTP library, replaced for the connections a server serves: a whole request within a time limit,
// a reply for a client that has closed only its sending side, and no wait the socket does by itself. Its clients'
// waits stay as the library has them.
//
// Debian's cpp-httplib is a compiled library that calls these through its symbol table, so the program's own
// definitions take their place (the tests on real sockets check that they still do). Its own versions give a
// client that sends a byte every few seconds unlimited time, and treat a half-closed connection as gone.
#include <cerrno>
#include <chrono>
#include <ctime>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>
#include <utility>

namespace httplib::detail {

ssize_t select_read(int sock, time_t sec, time_t usec);
ssize_t select_write(int sock, time_t sec, time_t usec);
bool keep_alive(int sock, time_t keep_alive_timeout_sec);
bool is_socket_alive(int sock);
int close_socket(int sock);

} // namespace httplib::detail

namespace {

using Clock = std::chrono::steady_clock;

// From its first byte, a request (headers and body) has this long to arrive.
constexpr auto request_limit = std::chrono::seconds(10);

// A connection is served on one thread from start to end; this is the request it is reading now.
struct Reading {
    int socket = -1;
    Clock::time_point deadline;
    // The request's first bytes have been seen and not yet read.
    bool waiting_bytes = false;
};
thread_local Reading t_reading;

int wait_for(int sock, short events, long long milliseconds)
{
    pollfd target { sock, events, 0 };
    int ready = 0;
    do {
        ready = ::poll(&target, 1, static_cast<int>(milliseconds));
    } while (ready < 0 && errno == EINTR);
    return ready;
}

long long milliseconds_of(time_t sec, time_t usec)
{
    return static_cast<long long>(sec) * 1000 + usec / 1000;
}

} // namespace

namespace httplib::detail {

// Waits for a request's next bytes, but never past its deadline. The first read needs no wait: keep_alive has
// just seen its bytes arrive.
ssize_t select_read(int sock, time_t sec, time_t usec)
{
    long long milliseconds = milliseconds_of(sec, usec);
    if (t_reading.socket == sock) {
        if (std::exchange(t_reading.waiting_bytes, false))
            return 1;
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(t_reading.deadline - Clock::now()).count();
        if (left <= 0)
            return 0;
        if (left < milliseconds)
            milliseconds = left;
    }
    return wait_for(sock, POLLIN, milliseconds);
}

// A reply is written without a wait first: the library gives every connection it accepts a send time-out of the
// write time limit, so a write to a client that has stopped reading still gives up after that time.
ssize_t select_write(int sock, time_t sec, time_t usec)
{
    if (t_reading.socket == sock)
        return 1;
    return wait_for(sock, POLLOUT, milliseconds_of(sec, usec));
}

// Between requests: waits for the next one to start for at most the keep-alive time, then gives it its deadline.
bool keep_alive(int sock, time_t keep_alive_timeout_sec)
{
    t_reading.socket = -1;
    if (wait_for(sock, POLLIN, static_cast<long long>(keep_alive_timeout_sec) * 1000) <= 0)
        return false;
    t_reading = { sock, Clock::now() + request_limit, true };
    return true;
}

// A served client that has finished sending has not gone: one that has gone makes the write of the reply fail
// instead. A kept-alive connection of a client is gone when it is readable with nothing to read, as the library
// has it, so that the client connects again.
bool is_socket_alive(int sock)
{
    if (t_reading.socket == sock)
        return true;
    if (wait_for(sock, POLLIN, 0) == 0)
        return true;
    char byte = 0;
    return ::recv(sock, &byte, 1, MSG_PEEK) > 0;
}

// A closed socket's number is soon given to a new connection, which may be served on this thread: its TLS
// handshake waits before any request starts, so it must not meet the deadline of the request that ended here.
int close_socket(int sock)
{
    if (t_reading.socket == sock)
        t_reading.socket = -1;
    return ::close(sock);
}

} // namespace httplib::detail
