// The socket between starts of the client.
#include "platform/sys/InstanceLink.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t longest_link = 256;

// A socket address for the path, or nullopt when the path is too long for one.
std::optional<sockaddr_un> address_of(const std::filesystem::path& socket)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const std::string& path = socket.native();
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

int connect_to(const sockaddr_un& address)
{
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}

bool is_app_link(const std::string& text)
{
    constexpr std::string_view scheme = "matka://";
    return text.size() <= longest_link && text.starts_with(scheme)
        && std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

std::filesystem::path instance_socket(const std::filesystem::path& fallback_dir)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::filesystem::path dir = runtime && *runtime ? std::filesystem::path(runtime) : fallback_dir;
    return dir / "matka-links.sock";
}

bool hand_link_to_running(const std::filesystem::path& socket, const std::string& link)
{
    auto address = address_of(socket);
    if (!address || !is_app_link(link))
        return false;
    int fd = connect_to(*address);
    if (fd < 0)
        return false;
    // A client that no longer answers (stopped, hung) is not waited for long.
    timeval patience { 2, 0 };
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    std::string line = link + "\n";
    bool sent = ::send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size());
    // The running client reads the line and closes: the link is taken once the socket ends.
    char rest = 0;
    sent = sent && ::recv(fd, &rest, 1, 0) == 0;
    ::close(fd);
    return sent;
}

std::unique_ptr<LinkListener> LinkListener::listen(const std::filesystem::path& socket)
{
    auto address = address_of(socket);
    if (!address)
        return nullptr;
    // A socket file that no one answers on is left by a client that ended without removing it.
    if (int running = connect_to(*address); running >= 0) {
        ::close(running);
        return nullptr;
    }
    ::unlink(socket.c_str());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    // Only the user may connect: the socket is made with no rights for anyone else.
    mode_t before = ::umask(077);
    bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0;
    ::umask(before);
    if (!bound || ::listen(fd, 4) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<LinkListener>(new LinkListener(fd, socket));
}

LinkListener::~LinkListener()
{
    close();
    ::close(m_fd);
    ::unlink(m_socket.c_str());
}

void LinkListener::close()
{
    // Wakes a thread waiting in accept(), which then fails, as every later accept() does.
    ::shutdown(m_fd, SHUT_RDWR);
}

std::optional<std::string> LinkListener::next()
{
    for (;;) {
        int peer = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return std::nullopt;
        }
        // Another user's program never steers this client.
        ucred credentials {};
        socklen_t length = sizeof credentials;
        bool own
            = ::getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.uid == ::getuid();
        timeval patience { 1, 0 };
        ::setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        std::string line;
        char buffer[64];
        while (own && line.size() <= longest_link && line.find('\n') == std::string::npos) {
            ssize_t got = ::recv(peer, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            line.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(peer);
        auto end = line.find('\n');
        if (end == std::string::npos)
            continue;
        line.resize(end);
        if (is_app_link(line))
            return line;
    }
}

}
