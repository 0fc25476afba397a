// Three waits of the HTTP library, replaced in the matka-service program: a whole request within a time limit,
// and a reply for a client that has closed only its sending side.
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

namespace httplib::detail {

ssize_t select_read(int sock, time_t sec, time_t usec);
bool keep_alive(int sock, time_t keep_alive_timeout_sec);
bool is_socket_alive(int sock);

} // namespace httplib::detail

namespace {

using Clock = std::chrono::steady_clock;

// From its first byte, a request (headers and body) has this long to arrive.
constexpr auto request_limit = std::chrono::seconds(10);

// A connection is served on one thread from start to end; this is the request it is reading now.
struct Reading {
    int socket = -1;
    Clock::time_point deadline;
};
thread_local Reading t_reading;

int wait_readable(int sock, long long milliseconds)
{
    pollfd target { sock, POLLIN, 0 };
    int ready = 0;
    do {
        ready = ::poll(&target, 1, static_cast<int>(milliseconds));
    } while (ready < 0 && errno == EINTR);
    return ready;
}

} // namespace

namespace httplib::detail {

// Waits for a request's next bytes, but never past its deadline.
ssize_t select_read(int sock, time_t sec, time_t usec)
{
    long long milliseconds = static_cast<long long>(sec) * 1000 + usec / 1000;
    if (t_reading.socket == sock) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(t_reading.deadline - Clock::now()).count();
        if (left <= 0)
            return 0;
        if (left < milliseconds)
            milliseconds = left;
    }
    return wait_readable(sock, milliseconds);
}

// Between requests: waits for the next one to start for at most the keep-alive time, then gives it its deadline.
bool keep_alive(int sock, time_t keep_alive_timeout_sec)
{
    t_reading.socket = -1;
    if (wait_readable(sock, static_cast<long long>(keep_alive_timeout_sec) * 1000) <= 0)
        return false;
    t_reading = { sock, Clock::now() + request_limit };
    return true;
}

// Readable with nothing to read means the client has finished sending, not that it has gone: one that has gone
// makes the write of the reply fail instead.
bool is_socket_alive(int sock)
{
    int error = 0;
    socklen_t size = sizeof error;
    return ::getsockopt(sock, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

} // namespace httplib::detail
