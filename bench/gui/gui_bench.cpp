// The GUI's budgets, each printed as a ratio against a baseline run as a separate process: cold start to the
// first drawn frame and idle CPU against an empty SDL2 + Dear ImGui window drawn the same way; peak memory over
// the full tour (HTTPS to the demo service, saving its pictures) against the fair floor of a networked client, the
// same empty window after one HTTPS request through libcurl, saving one picture of its frame. Idle CPU is measured
// offscreen and, where Xvfb is installed, in a real X window on the lobby and on an open betting panel (whose
// banner below keeps changing its picture).
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <regex>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Child {
    pid_t pid = -1;
    FILE* out = nullptr; // its standard output
};

using Environment = std::vector<std::pair<std::string, std::string>>;

// What becomes of a child's standard output: read through Child::out, or thrown away.
enum class Output { captured, discarded };

Child spawn(const std::vector<std::string>& args, Output output, const Environment& env = {})
{
    const bool capture_output = output == Output::captured;
    int pipe_fds[2] = { -1, -1 };
    if (capture_output && pipe(pipe_fds) != 0)
        std::exit(1);
    std::fflush(stdout); // or the child's redirection writes our pending lines a second time
    pid_t pid = fork();
    if (pid == 0) {
        if (capture_output) {
            dup2(pipe_fds[1], STDOUT_FILENO);
            close(pipe_fds[0]);
            close(pipe_fds[1]);
        } else {
            freopen("/dev/null", "w", stdout);
        }
        freopen("/dev/null", "w", stderr);
        for (auto& [name, value] : env)
            setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Child child { pid, nullptr };
    if (capture_output) {
        close(pipe_fds[1]);
        child.out = fdopen(pipe_fds[0], "r");
    }
    return child;
}

// A field of /proc/PID/status or smaps_rollup, in KiB; 0 once the process is gone.
long proc_kib(pid_t pid, const char* file, const char* field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    }
    return 0;
}

struct Ended {
    double seconds;
    long peak_rss_kib; // from the kernel's own count
    long peak_pss_kib; // sampled every 5 ms
};

enum class Pss { sampled, not_sampled };

Ended finish(Child& child, Clock::time_point started, Pss pss = Pss::not_sampled)
{
    const bool sample_pss = pss == Pss::sampled;
    int status = 0;
    rusage usage {};
    long peak_pss = 0;
    if (sample_pss) {
        while (wait4(child.pid, &status, WNOHANG, &usage) == 0) {
            peak_pss = std::max(peak_pss, proc_kib(child.pid, "smaps_rollup", "Pss:"));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    } else {
        wait4(child.pid, &status, 0, &usage);
    }
    if (child.out)
        fclose(child.out);
    return { std::chrono::duration<double>(Clock::now() - started).count(), usage.ru_maxrss, peak_pss };
}

std::optional<std::string> read_line(FILE* in)
{
    char buffer[4096];
    if (!fgets(buffer, sizeof buffer, in))
        return std::nullopt;
    return std::string(buffer);
}

// User and system CPU seconds of a running process.
double cpu_seconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14)
            utime = std::stol(field);
        if (i == 15) {
            stime = std::stol(field);
            break;
        }
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Spread {
    double min, median, max;
};

Spread spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return { values.front(), values[values.size() / 2], values.back() };
}

struct Service {
    Child child;
    std::string app_url, site_url, mobile, password, ca_file;
};

// The demo service over HTTPS with its own certificate, which the client is told to trust.
Service start_service(const std::filesystem::path& dir)
{
    Service service;
    service.child = spawn({ MATKA_SERVICE_PROGRAM, "--demo", "--quiet", "--tls", "--listen", "127.0.0.1:0",
                              "--data-dir", (dir / "service").string() },
        Output::captured);
    std::regex listening("^listening 127\\.0\\.0\\.1:([0-9]+)");
    std::regex certificate("^tls certificate (\\S+)");
    std::regex demo("demo: sign in with mobile ([0-9]+) and password (\\S+)");
    while (auto line = read_line(service.child.out)) {
        std::smatch match;
        if (std::regex_search(*line, match, listening)) {
            service.app_url = "https://127.0.0.1:" + match[1].str() + "/api/";
            service.site_url = "https://127.0.0.1:" + match[1].str() + "/";
        }
        if (std::regex_search(*line, match, certificate))
            service.ca_file = match[1];
        if (std::regex_search(*line, match, demo)) {
            service.mobile = match[1];
            service.password = match[2];
            break;
        }
    }
    return service;
}

enum class Shown { offscreen, window };

std::vector<std::string> client(const std::filesystem::path& dir, const Service& service,
    std::vector<std::string> extra, Shown shown = Shown::offscreen)
{
    std::vector<std::string> args = { MATKA_PROGRAM, "--data-dir", (dir / "client").string(), "--app-url",
        service.app_url, "--site-url", service.site_url, "--ca-file", service.ca_file };
    if (shown == Shown::offscreen)
        args.insert(args.begin() + 1, "--offscreen");
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// CPU share of one core over 10 s, sampled once the process has settled.
double idle_share(Child& child, double settle_seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(settle_seconds));
    double before = cpu_seconds(child.pid);
    auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    double used = cpu_seconds(child.pid) - before;
    return used / std::chrono::duration<double>(Clock::now() - start).count();
}

void report(
    const char* figure, Spread ours, Spread baseline, const char* unit, const char* baseline_name, const char* budget)
{
    std::printf("%-36s client %8.2f %-4s (min %.2f max %.2f)  %s %8.2f %-4s  ratio %5.2f  budget %s\n", figure,
        ours.median, unit, ours.min, ours.max, baseline_name, baseline.median, unit,
        baseline.median > 0 ? ours.median / baseline.median : 0.0, budget);
}

// Signs in, waits for the lobby, then runs the given steps and stays; the idle share is taken once it settled.
double idle_on(const std::filesystem::path& dir, const Service& service, const std::string& name,
    const std::string& steps, double settle, Shown shown, const Environment& env)
{
    auto script_file = dir / (name + ".txt");
    std::ofstream(script_file) << "wait 3.5\nset @Login.UsermobileLogin " << service.mobile
                               << "\nset @Login.PasswordLogin " << service.password
                               << "\ntap-op Login.LoginWithPassword\nwait 4\n"
                               << steps << "wait 60\nquit\n";
    Child run = spawn(client(dir, service, { "--script", script_file.string() }, shown), Output::captured, env);
    while (auto line = read_line(run.out)) {
        auto parsed = nlohmann::json::parse(*line, nullptr, false);
        if (parsed.is_object() && parsed.value("type", "") == "screen" && parsed.value("name", "") == "Lobby")
            break;
    }
    double share = idle_share(run, settle);
    kill(run.pid, SIGTERM);
    finish(run, Clock::now());
    return share;
}

// An X server of our own on a free display, for the real-window figures; nullopt without Xvfb.
std::optional<std::pair<Child, std::string>> start_xvfb()
{
    const char* xvfb = "/usr/bin/Xvfb";
    if (access(xvfb, X_OK) != 0)
        return std::nullopt;
    for (int display = 90 + getpid() % 50; display < 200; ++display) {
        std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
        if (std::filesystem::exists(socket))
            continue;
        std::string name = ":" + std::to_string(display);
        Child server = spawn({ xvfb, name, "-screen", "0", "1366x768x24", "-nolisten", "tcp" }, Output::discarded);
        for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (std::filesystem::exists(socket))
            return std::make_pair(server, name);
        kill(server.pid, SIGTERM);
        finish(server, Clock::now());
    }
    return std::nullopt;
}

}

int main()
{
    auto dir = std::filesystem::temp_directory_path() / ("matka-gui-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    Service service = start_service(dir);
    if (service.mobile.empty() || service.ca_file.empty()) {
        std::cerr << "gui_bench: matka-service did not start\n";
        return 1;
    }
    const Environment no_display = { { "DISPLAY", "" }, { "WAYLAND_DISPLAY", "" } };

    // Cold start to the first drawn frame: a run that draws one frame and ends, rounds alternating.
    std::vector<double> ours, empty;
    for (int i = 0; i < 7; ++i) {
        auto started = Clock::now();
        Child run = spawn(client(dir, service, { "--script", "/dev/null", "--quit-after", "0" }), Output::discarded);
        ours.push_back(finish(run, started).seconds * 1000);
        started = Clock::now();
        Child base = spawn({ EMPTY_WINDOW_PROGRAM, "--quit-after", "0" }, Output::discarded);
        empty.push_back(finish(base, started).seconds * 1000);
    }
    report("cold start to first frame", spread(ours), spread(empty), "ms", "empty window", "ratio within 2");

    // Peak memory over the full tour, against the fair floor: the empty window after one HTTPS request.
    std::vector<double> tour_rss, tour_pss, floor_rss, floor_pss, empty_rss;
    for (int i = 0; i < 3; ++i) {
        auto started = Clock::now();
        Child tour = spawn(
            client(dir, service,
                { "--tour", service.mobile + " " + service.password, "--screenshot-dir", (dir / "tour").string() }),
            Output::discarded);
        Ended tour_end = finish(tour, started, Pss::sampled);
        tour_rss.push_back(static_cast<double>(tour_end.peak_rss_kib) / 1024);
        tour_pss.push_back(static_cast<double>(tour_end.peak_pss_kib) / 1024);
        started = Clock::now();
        // The tour saves its pictures, so the floor saves one too: libpng's pages and its encoder's state are
        // not the client's own.
        Child floor = spawn({ EMPTY_WINDOW_PROGRAM, "--quit-after", "1", "--https", service.app_url, "--ca-file",
                                service.ca_file, "--screenshot", (dir / "floor.png").string() },
            Output::discarded);
        Ended floor_end = finish(floor, started, Pss::sampled);
        floor_rss.push_back(static_cast<double>(floor_end.peak_rss_kib) / 1024);
        floor_pss.push_back(static_cast<double>(floor_end.peak_pss_kib) / 1024);
        Child base = spawn({ EMPTY_WINDOW_PROGRAM, "--quit-after", "1" }, Output::discarded);
        empty_rss.push_back(static_cast<double>(finish(base, Clock::now()).peak_rss_kib) / 1024);
    }
    report("peak RSS over the tour", spread(tour_rss), spread(empty_rss), "MiB", "empty window", "ratio within 2");
    report("peak RSS over the tour", spread(tour_rss), spread(floor_rss), "MiB", "fair floor  ", "ratio within 1.25");
    report("peak PSS over the tour", spread(tour_pss), spread(floor_pss), "MiB", "fair floor  ", "ratio within 1.25");

    // Idle CPU: the lobby, and a betting panel open over it, offscreen and in a real window.
    const std::string betting = "tap-op GetMarketId.OpenMaketOpen in @MarketGet.MarketContainer#0\nwait 1\n"
                                "tap-op GetMarketId.PannanIdd in @PannaGetAPi.Container#0\nwait 1\n";
    Child idle_base = spawn({ EMPTY_WINDOW_PROGRAM, "--quit-after", "15" }, Output::discarded);
    double base_share = idle_share(idle_base, 3);
    finish(idle_base, Clock::now());
    Spread base_spread { base_share * 100, base_share * 100, base_share * 100 };
    double lobby = idle_on(dir, service, "idle-lobby", "", 6, Shown::offscreen, no_display);
    report("idle CPU, lobby, offscreen", { lobby * 100, lobby * 100, lobby * 100 }, base_spread, "%", "empty window",
        "under 1% of a core");
    double panel = idle_on(dir, service, "idle-panel", betting, 6, Shown::offscreen, no_display);
    report("idle CPU, betting panel, offscreen", { panel * 100, panel * 100, panel * 100 }, base_spread, "%",
        "empty window", "under 1% of a core");
    // The lobby, whose demo markets count down, against the lobby with countdowns turned off in the settings
    // file: alternating rounds, so that a change of load on the machine falls on both alike.
    auto on_config = dir / "countdowns-on";
    auto off_config = dir / "countdowns-off";
    std::filesystem::create_directories(on_config);
    std::filesystem::create_directories(off_config / "matka");
    std::ofstream(off_config / "matka" / "settings.json") << R"({"countdowns": false})";
    Environment countdowns_on = no_display, countdowns_off = no_display;
    countdowns_on.emplace_back("XDG_CONFIG_HOME", on_config.string());
    countdowns_off.emplace_back("XDG_CONFIG_HOME", off_config.string());
    std::vector<double> with_countdowns, without_countdowns;
    for (int round = 0; round < 3; ++round) {
        with_countdowns.push_back(idle_on(dir, service, "countdowns-on", "", 6, Shown::offscreen, countdowns_on) * 100);
        without_countdowns.push_back(
            idle_on(dir, service, "countdowns-off", "", 6, Shown::offscreen, countdowns_off) * 100);
    }
    report("idle CPU, countdowns, offscreen", spread(with_countdowns), spread(without_countdowns), "%",
        "countdowns off", "under 0.5% of a core");

    // The same in a real window, drawn by the renderer the desktop gives, with the betting panel's rounds
    // between the lobby's.
    if (auto xvfb = start_xvfb()) {
        const Environment window_on
            = { { "DISPLAY", xvfb->second }, { "WAYLAND_DISPLAY", "" }, { "XDG_CONFIG_HOME", on_config.string() } };
        const Environment window_off
            = { { "DISPLAY", xvfb->second }, { "WAYLAND_DISPLAY", "" }, { "XDG_CONFIG_HOME", off_config.string() } };
        std::vector<double> window_with, window_without, window_panel;
        for (int round = 0; round < 3; ++round) {
            window_with.push_back(idle_on(dir, service, "window-countdowns-on", "", 6, Shown::window, window_on) * 100);
            window_without.push_back(
                idle_on(dir, service, "window-countdowns-off", "", 6, Shown::window, window_off) * 100);
            window_panel.push_back(idle_on(dir, service, "window-panel", betting, 6, Shown::window, window_on) * 100);
        }
        report("idle CPU, countdowns, Xvfb window", spread(window_with), spread(window_without), "%", "countdowns off",
            "under 0.5% of a core");
        report("idle CPU, betting panel, Xvfb window", spread(window_panel), base_spread, "%", "empty window",
            "under 1% of a core");
        kill(xvfb->first.pid, SIGTERM);
        finish(xvfb->first, Clock::now());
    } else {
        std::printf("idle CPU in a real window: Xvfb is not installed (apt-get install xvfb)\n");
    }
    kill(service.child.pid, SIGTERM);
    finish(service.child, Clock::now());
    std::filesystem::remove_all(dir);
    return 0;
}
