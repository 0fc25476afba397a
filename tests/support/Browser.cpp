// The headless browser behind a DevTools pipe.
#include "tests/support/Browser.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace test_support {

using nlohmann::json;

std::optional<std::filesystem::path> Browser::executable()
{
    // The program itself rather than Debian's wrapper script, which only adds flags of the desktop.
    for (const char* candidate : { "/usr/lib/chromium/chromium", "/usr/bin/chromium" }) {
        if (access(candidate, X_OK) == 0)
            return std::filesystem::path(candidate);
    }
    // Only these fixed paths are tried; a browser found elsewhere through PATH is not used.
    return std::nullopt;
}

std::unique_ptr<Browser> Browser::start(const std::vector<std::string>& flags)
{
    auto program = executable();
    if (!program)
        return nullptr;
    // Uses new directly because the constructor is private, which std::make_unique could not call.
    return std::unique_ptr<Browser>(new Browser(*program, flags));
}

// Builds the argument list, forks, and wires two pipes to the child: commands go to its descriptor
// 3, and answers come from its descriptor 4.
Browser::Browser(const std::filesystem::path& program, const std::vector<std::string>& flags)
{
    int to_browser[2], from_browser[2];
    // Close-on-exec keeps the test's own pipe ends out of the browser. The copies made in the
    // child with fcntl and dup2 do not inherit that flag, so they survive execv.
    if (pipe2(to_browser, O_CLOEXEC) != 0 || pipe2(from_browser, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe for the browser");
    std::vector<std::string> args = { program.string(), "--headless", "--disable-gpu", "--disable-quic",
        "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync",
        "--disable-extensions", "--remote-debugging-pipe", "--user-data-dir=" + m_profile.path().string() };
    args.insert(args.end(), flags.begin(), flags.end());
    args.push_back("about:blank");
    // Chromium refuses to run as root inside its sandbox; only then is the sandbox left out.
    if (geteuid() == 0)
        args.insert(args.begin() + 1, "--no-sandbox");
    // Holds pointers into the strings of args, so args must be complete by now; adding a flag
    // later could leave them dangling.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Built before the fork, like argv, so that the child makes only plain system calls until
    // execv.
    const std::string log = (m_profile.path() / "browser.log").string();
    m_pid = fork();
    if (m_pid == 0) {
        // The pipe ends go to descriptors 3 and 4 by way of high numbers, so neither overwrites the other.
        int in = fcntl(to_browser[0], F_DUPFD, 10);
        int out = fcntl(from_browser[1], F_DUPFD, 10);
        dup2(in, 3);
        dup2(out, 4);
        int quiet = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(quiet, 1);
        dup2(quiet, 2);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit leaves without running the test process's exit
        // handlers or flushing its buffered output a second time.
        _exit(127);
    }
    // The parent drops the child's ends. If it kept the write end of from_browser, read would
    // never report the end of the stream when the browser exits.
    close(to_browser[0]);
    close(from_browser[1]);
    m_to_browser = to_browser[1];
    m_from_browser = from_browser[0];
    if (m_pid < 0)
        throw std::runtime_error("the browser did not start");
}

Browser::~Browser()
{
    if (m_pid > 0) {
        try {
            // Without a session id the command goes to the browser as a whole and not to the open
            // page.
            m_session.clear();
            call("Browser.close", json::object(), 5000);
        } catch (const std::exception&) { }
        // Gives the browser up to 100 times 50 ms, about 5 seconds, to exit by itself before it is
        // killed. Either way waitpid reaps it here, before m_profile is destroyed along with the
        // other members.
        for (int i = 0; i < 100; ++i) {
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    close(m_to_browser);
    close(m_from_browser);
}

// Returns the next complete message. Reads need not match message borders: if a read brings one
// whole message and the start of another, the first is returned and the rest waits in m_buffer for
// the next call.
bool Browser::read_message(json& message, int timeout_ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // The buffer is searched before the clock is checked, so a message already received is
        // returned even with no time left.
        const std::size_t end = m_buffer.find('\0');
        if (end != std::string::npos) {
            message = json::parse(m_buffer.substr(0, end));
            m_buffer.erase(0, end + 1);
            return true;
        }
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd ready { m_from_browser, POLLIN, 0 };
        // A time-out or an interrupted poll goes back to the top, where the deadline decides
        // whether to go on.
        if (poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char chunk[65536];
        const ssize_t got = read(m_from_browser, chunk, sizeof chunk);
        if (got <= 0)
            throw std::runtime_error("the browser closed its pipe");
        m_buffer.append(chunk, static_cast<std::size_t>(got));
    }
}

json Browser::call(const std::string& method, json params, int timeout_ms)
{
    const int id = m_next_id++;
    json command = { { "id", id }, { "method", method }, { "params", std::move(params) } };
    if (!m_session.empty())
        command["sessionId"] = m_session;
    // The NUL ends the command. It can't occur inside the text, because JSON escapes control
    // characters in strings.
    const std::string text = command.dump() + '\0';
    // A pipe may accept only part of a long command, so writing goes on until all of it is sent.
    for (std::size_t sent = 0; sent < text.size();) {
        const ssize_t wrote = write(m_to_browser, text.data() + sent, text.size() - sent);
        if (wrote <= 0)
            throw std::runtime_error("the browser does not take commands");
        sent += static_cast<std::size_t>(wrote);
    }
    json message;
    while (read_message(message, timeout_ms)) {
        // Ids start at 1, so the default -1 for events never matches. Events are kept for
        // wait_event; an answer to another command, such as one that timed out earlier, is
        // dropped.
        if (message.value("id", -1) != id) {
            if (message.contains("method"))
                events.push_back({ message, false });
            continue;
        }
        if (message.contains("error"))
            throw std::runtime_error(method + ": " + message["error"].dump());
        return message.value("result", json::object());
    }
    throw std::runtime_error(method + ": no answer in time");
}

json Browser::wait_event(const std::string& method, int timeout_ms)
{
    // Looks first at events that arrived during earlier calls. An old event of the same name would
    // satisfy the wait, which is why forget_events exists.
    for (auto& event : events) {
        if (!event.taken && event.message.value("method", "") == method) {
            event.taken = true;
            return event.message.value("params", json::object());
        }
    }
    json message;
    while (read_message(message, timeout_ms)) {
        if (!message.contains("method"))
            continue;
        const bool wanted = message.value("method", "") == method;
        // Events of other methods are stored as not taken, so a later wait can still find them.
        events.push_back({ message, wanted });
        if (wanted)
            return message.value("params", json::object());
    }
    throw std::runtime_error("no " + method + " in time");
}

void Browser::open_page(int width, int height)
{
    const json target = call("Target.createTarget", { { "url", "about:blank" } });
    const json attached = call("Target.attachToTarget", { { "targetId", target.at("targetId") }, { "flatten", true } });
    // From here on, call adds this id to each command, which directs the settings below to the
    // page.
    m_session = attached.at("sessionId").get<std::string>();
    call("Emulation.setDeviceMetricsOverride",
        { { "width", width }, { "height", height }, { "deviceScaleFactor", 2 }, { "mobile", true } });
    // DevTools sends a domain's events only once it is enabled, so this must come before any
    // navigation whose events are awaited.
    call("Page.enable");
    call("Network.enable");
    call("Runtime.enable");
}

json Browser::evaluate(const std::string& expression)
{
    const json result = call("Runtime.evaluate", { { "expression", expression }, { "returnByValue", true } });
    if (result.contains("exceptionDetails"))
        throw std::runtime_error(
            "the page could not evaluate " + expression + ": " + result["exceptionDetails"].dump());
    // An expression with no JSON value, such as undefined, gives null.
    return result.at("result").value("value", json());
}

void Browser::click(double x, double y)
{
    // The page sees a click only when a press is followed by a release at the same point.
    for (const char* type : { "mousePressed", "mouseReleased" })
        call("Input.dispatchMouseEvent",
            { { "type", type }, { "x", x }, { "y", y }, { "button", "left" }, { "clickCount", 1 } });
}

}
