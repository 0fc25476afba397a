// The socket between starts of the client: a later start hands a matka:// address to the running client, which
// takes only such addresses; a socket left by a client that ended is taken over, one in use is not.
#include "platform/sys/InstanceLink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A private folder for the socket, removed afterwards.
struct Folder {
    std::filesystem::path path;
    Folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "matka-link-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~Folder() { std::filesystem::remove_all(path); }
};

// Writes text to the socket as any program of the user could, and waits until the listener has read it.
void send_raw(const std::filesystem::path& socket, const std::string& text)
{
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::shutdown(fd, SHUT_WR);
    char rest = 0;
    ::read(fd, &rest, 1);
    ::close(fd);
}

TEST(InstanceLink, TheRunningClientTakesItsOwnAddressesOnly)
{
    Folder folder;
    auto socket = folder.path / "links.sock";
    auto listener = platform::LinkListener::listen(socket);
    ASSERT_TRUE(listener);
    struct stat info { };
    ASSERT_EQ(::stat(socket.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u) << "only the user may connect";

    // Each row: what reaches the socket, and whether the running client takes it. A later start of the program
    // sends only addresses of the client; the listener checks again whatever comes.
    struct Case {
        std::string sent;
        bool taken;
    };
    const Case cases[] = {
        { "matka://funds\n", true },
        { "https://example.com/\n", false },
        { "matka://funds", false }, // no end of line: the sender went away midway
        { "matka://" + std::string(300, 'a') + "\n", false },
        { "matka://fu nds\n", false },
    };
    for (const Case& c : cases) {
        auto received = std::async(std::launch::async, [&] { return listener->next(); });
        send_raw(socket, c.sent);
        if (!c.taken) {
            // What was refused is never heard; the next address is.
            ASSERT_TRUE(platform::hand_link_to_running(socket, "matka://next"));
        }
        EXPECT_EQ(received.get(), c.taken ? c.sent.substr(0, c.sent.size() - 1) : "matka://next") << c.sent;
    }
    EXPECT_FALSE(platform::hand_link_to_running(socket, "https://example.com/")) << "not sent at all";
    // Closed, it hears nothing more and the address has no taker.
    listener->close();
    EXPECT_EQ(listener->next(), std::nullopt);
    listener.reset();
    EXPECT_FALSE(std::filesystem::exists(socket));
    EXPECT_FALSE(platform::hand_link_to_running(socket, "matka://funds"));
}

TEST(InstanceLink, ASocketInUseIsKeptAndOneLeftBehindIsTakenOver)
{
    Folder folder;
    auto socket = folder.path / "links.sock";
    auto first = platform::LinkListener::listen(socket);
    ASSERT_TRUE(first);
    EXPECT_FALSE(platform::LinkListener::listen(socket)) << "a second client while the first runs";
    first.reset();
    // A client that ended without removing its socket leaves a file no one answers on.
    std::ofstream(socket) << "";
    auto after = platform::LinkListener::listen(socket);
    EXPECT_TRUE(after);
}

}
