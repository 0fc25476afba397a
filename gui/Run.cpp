// Wiring of a window or offscreen run.
#include "gui/Run.h"

#include "draw/Window.h"
#include "driver/Client.h"
#include "gui/AdjustableClock.h"
#include "gui/FrameLoop.h"
#include "platform/log/Log.h"
#include "platform/sys/InstanceLink.h"
#include "platform/sys/SystemServices.h"

#include <SDL.h>

#include <fstream>
#include <iostream>
#include <optional>
#include <thread>

namespace gui {

namespace {

// A player's run hands links and text to the desktop.
class DesktopSystem final : public platform::SystemServices {
public:
    void open_url(const std::string& url) override
    {
        if (SDL_OpenURL(url.c_str()) != 0)
            platform::log::warning(std::string("Cannot open a link: ") + SDL_GetError());
    }
    void set_clipboard(const std::string& text) override { SDL_SetClipboardText(text.c_str()); }
};

// Hears the links later starts of the program hand over, on a thread of its own that only waits on the socket
// and posts each link to the window's event queue, so that the frame loop's thread stays the only one of the
// client.
class LinkThread {
public:
    explicit LinkThread(std::unique_ptr<platform::LinkListener> listener) : m_listener(std::move(listener))
    {
        m_thread = std::thread([this] {
            while (auto link = m_listener->next())
                Window::post_link(std::move(*link));
        });
    }
    ~LinkThread()
    {
        m_listener->close();
        m_thread.join();
    }
    LinkThread(const LinkThread&) = delete;
    LinkThread& operator=(const LinkThread&) = delete;

private:
    std::unique_ptr<platform::LinkListener> m_listener;
    std::thread m_thread;
};

// Words put on lines of at most this many characters, so that a message box fits a small screen.
std::string wrapped(const std::string& text, std::size_t columns)
{
    std::string out;
    std::size_t line = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos)
            end = text.size();
        std::string word = text.substr(at, end - at);
        if (line > 0 && line + 1 + word.size() > columns) {
            out += "\n";
            line = 0;
        } else if (line > 0) {
            out += " ";
            ++line;
        }
        out += word;
        line += word.size();
        at = end + 1;
    }
    return out;
}

}

int run(const Options& options, platform::PreferenceStore& store, platform::net::HttpTransport& transport)
{
    Display display = options.offscreen ? Display::offscreen : Display::window;
    bool touring = bool(options.tour);
    bool scripted = !options.script.empty() || touring;
    if (touring && !options.offscreen) {
        std::cerr << "matka: --tour runs offscreen only\n";
        return 2;
    }
    std::ifstream script_file;
    std::istream* script = &std::cin;
    if (!options.script.empty() && options.script != "-") {
        script_file.open(options.script);
        if (!script_file) {
            std::cerr << "matka: cannot read script " << options.script << "\n";
            return 2;
        }
        script = &script_file;
    }

    // One window per player: a start with a link hands it to the running client, which comes forward, and ends.
    bool player_window = display == Display::window && !scripted;
    if (player_window && !options.app_link.empty()
        && platform::hand_link_to_running(options.link_socket, options.app_link))
        return 0;

    std::string error;
    auto window = Window::open(display, options.assets_dir, options.window_size, error);
    if (!window) {
        std::cerr << "matka: " << error << "\n";
        if (display == Display::window)
            std::cerr << "matka: without a display, run with --offscreen or --headless\n";
        return 1;
    }

    AdjustableClock clock;
    double start = clock.now();
    // The record of a scripted run: standard output, or for the tour a file beside its pictures.
    std::ofstream tour_record;
    if (touring) {
        std::error_code ec;
        std::filesystem::create_directories(options.screenshot_dir, ec);
        tour_record.open(options.screenshot_dir / "tour.jsonl");
    }
    DesktopSystem desktop;
    driver::Client client(
        { options.assets_dir, options.app_url, options.site_url, options.show_secrets }, clock,
        touring ? static_cast<std::ostream&>(tour_record) : std::cout, [&] { return clock.now() - start; }, store,
        transport, scripted ? nullptr : &desktop);
    if (display == Display::window && !options.settings_problems.empty()) {
        std::string message = "The service cannot be reached with these settings:";
        for (auto& problem : options.settings_problems)
            message += "\n\n" + wrapped(problem, 56);
        // Narrow lines keep the box on the screen, centred on it. SDL's X11 box given a parent counts the
        // window's place twice where no window manager frames it, and goes off the screen's right edge.
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "Matka", message.c_str(), nullptr) != 0)
            platform::log::warning(std::string("Cannot show the settings message: ") + SDL_GetError());
    }

    FrameLoop loop(client.app(), *window, clock, display, options.screenshot_dir);
    if (options.quit_after)
        loop.set_deadline(start + *options.quit_after);
    std::optional<LinkThread> links;
    if (player_window && options.open_link) {
        loop.set_link_opener([&](const std::string& link) { return options.open_link(client.app(), link); });
        if (!options.app_link.empty())
            loop.receive_link(options.app_link);
        if (auto listener = platform::LinkListener::listen(options.link_socket))
            links.emplace(std::move(listener));
        else
            platform::log::info("Links are not heard: another client listens, or the socket cannot be made");
    }
    try {
        client.start();
        if (touring) {
            driver::Driver driver = client.driver(loop);
            options.tour(driver, client.app());
        } else if (scripted) {
            driver::Driver driver = client.driver(loop);
            driver.run(*script);
            // A window stays with the player after its script; offscreen ends with it unless told a time.
            if (display == Display::window || options.quit_after)
                loop.run(std::nullopt);
        } else {
            loop.run(std::nullopt);
        }
    } catch (const std::exception& e) {
        std::cerr << "matka: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}
