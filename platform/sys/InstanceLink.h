// The running client of a player, found through a socket of the user's own: a later start of the program hands it
// a matka:// address (the payment page's "Back to the app") and ends, instead of opening a second window.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// Whether a text is an address of the client: "matka://" and a short rest of printable characters.
bool is_app_link(const std::string& text);

// Where the running client listens: the user's runtime folder when there is one, else the given folder (the
// store's, private to the user).
std::filesystem::path instance_socket(const std::filesystem::path& fallback_dir);

// True when a client listening on the socket took the link.
bool hand_link_to_running(const std::filesystem::path& socket, const std::string& link);

class LinkListener {
public:
    // Null when another running client listens there already, or the socket cannot be made.
    static std::unique_ptr<LinkListener> listen(const std::filesystem::path& socket);
    ~LinkListener();
    LinkListener(const LinkListener&) = delete;
    LinkListener& operator=(const LinkListener&) = delete;

    // Waits for the next link handed over; nullopt once closed. Texts that are not links, and connections of
    // other users, are passed over.
    std::optional<std::string> next();
    // Ends a wait in next() from another thread, and every later one.
    void close();

private:
    LinkListener(int fd, std::filesystem::path socket) : m_fd(fd), m_socket(std::move(socket)) { }
    int m_fd;
    std::filesystem::path m_socket;
};

}
