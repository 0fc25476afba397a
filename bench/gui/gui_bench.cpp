// The GUI's budgets, each printed as a ratio against an empty SDL2 + Dear ImGui window drawn the same way:
// cold start to the first drawn frame, peak memory over the full tour, and idle CPU over 10 s on the lobby
// (whose budget is also absolute: under 1% of one core). Every figure comes from separate processes.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

Child spawn(const std::vector<std::string>& args, bool capture_output)
{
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

struct Ended {
    double seconds;
    long peak_kib;
};

Ended finish(Child& child, Clock::time_point started)
{
    int status = 0;
    rusage usage {};
    wait4(child.pid, &status, 0, &usage);
    if (child.out)
        fclose(child.out);
    return { std::chrono::duration<double>(Clock::now() - started).count(), usage.ru_maxrss };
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Service {
    Child child;
    std::string app_url, site_url, mobile, password;
};

Service start_service(const std::filesystem::path& dir)
{
    Service service;
    service.child = spawn({ MATKA_SERVICE_PROGRAM, "--demo", "--quiet", "--listen", "127.0.0.1:0", "--data-dir", (dir / "service").string() }, true);
    std::regex listening("^listening 127\\.0\\.0\\.1:([0-9]+)");
    std::regex demo("demo: sign in with mobile ([0-9]+) and password (\\S+)");
    while (auto line = read_line(service.child.out)) {
        std::smatch match;
        if (std::regex_search(*line, match, listening)) {
            service.app_url = "http://127.0.0.1:" + match[1].str() + "/api/";
            service.site_url = "http://127.0.0.1:" + match[1].str() + "/";
        }
        if (std::regex_search(*line, match, demo)) {
            service.mobile = match[1];
            service.password = match[2];
            break;
        }
    }
    return service;
}

std::vector<std::string> client(const std::filesystem::path& dir, const Service& service, std::vector<std::string> extra)
{
    std::vector<std::string> args = { MATKA_PROGRAM, "--offscreen", "--data-dir", (dir / "client").string(), "--app-url",
        service.app_url.empty() ? "http://127.0.0.1:9/api/" : service.app_url, "--site-url",
        service.site_url.empty() ? "http://127.0.0.1:9/" : service.site_url };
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

void spread(const char* figure, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    std::printf("%-34s min %7.3f %%  median %7.3f %%  max %7.3f %%\n", figure, values.front(), median(values), values.back());
}

// Idle CPU share of the signed-in lobby over 10 s, its replies in; with the settings of config_home when given.
double lobby_idle_share(const std::filesystem::path& dir, const Service& service, const std::optional<std::filesystem::path>& config_home)
{
    auto script_file = dir / "idle.txt";
    std::ofstream(script_file) << "wait 3.5\nset @Login.UsermobileLogin " << service.mobile << "\nset @Login.PasswordLogin "
                               << service.password << "\ntap-op Login.LoginWithPassword\nwait 40\nquit\n";
    auto empty_config = dir / "no-settings";
    std::filesystem::create_directories(empty_config);
    setenv("XDG_CONFIG_HOME", (config_home ? *config_home : empty_config).c_str(), 1);
    Child lobby = spawn(client(dir, service, { "--script", script_file.string() }), true);
    unsetenv("XDG_CONFIG_HOME");
    while (auto line = read_line(lobby.out)) {
        auto parsed = nlohmann::json::parse(*line, nullptr, false);
        if (parsed.is_object() && parsed.value("type", "") == "screen" && parsed.value("name", "") == "Lobby")
            break;
    }
    double share = idle_share(lobby, 3);
    kill(lobby.pid, SIGTERM);
    finish(lobby, Clock::now());
    return share;
}

void report(const char* figure, double ours, double baseline, const char* unit, const char* budget)
{
    std::printf("%-34s client %9.3f %-4s empty window %9.3f %-4s ratio %6.2f   budget %s\n", figure, ours, unit, baseline, unit,
        baseline > 0 ? ours / baseline : 0.0, budget);
}

}

int main()
{
    auto dir = std::filesystem::temp_directory_path() / ("matka-gui-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    Service service = start_service(dir);
    if (service.mobile.empty()) {
        std::cerr << "gui_bench: matka-service did not start\n";
        return 1;
    }

    // Cold start to the first drawn frame: a run that draws one frame and ends, median of seven.
    std::vector<double> ours, empty;
    for (int i = 0; i < 7; ++i) {
        auto started = Clock::now();
        Child run = spawn(client(dir, service, { "--quit-after", "0" }), false);
        ours.push_back(finish(run, started).seconds * 1000);
        started = Clock::now();
        Child base = spawn({ EMPTY_WINDOW_PROGRAM, "--quit-after", "0" }, false);
        empty.push_back(finish(base, started).seconds * 1000);
    }
    report("cold start to first frame", median(ours), median(empty), "ms", "ratio within 2");

    // Peak memory over the full tour.
    auto started = Clock::now();
    Child tour = spawn(client(dir, service, { "--tour", service.mobile + " " + service.password, "--screenshot-dir", (dir / "tour").string() }), false);
    Ended tour_end = finish(tour, started);
    started = Clock::now();
    Child base = spawn({ EMPTY_WINDOW_PROGRAM, "--quit-after", "1" }, false);
    Ended base_end = finish(base, started);
    report("peak memory over the tour", static_cast<double>(tour_end.peak_kib) / 1024, static_cast<double>(base_end.peak_kib) / 1024,
        "MiB", "ratio within 2");

    // Idle CPU on the lobby: signed in, the lobby loaded and its replies in, then 10 s of nothing.
    double lobby_share = lobby_idle_share(dir, service, std::nullopt);
    Child idle_base = spawn({ EMPTY_WINDOW_PROGRAM, "--quit-after", "15" }, false);
    double base_share = idle_share(idle_base, 3);
    finish(idle_base, Clock::now());
    report("idle CPU over 10 s on the lobby", lobby_share * 100, base_share * 100, "%", "under 1% of a core");

    // The same lobby, whose demo markets count down, against the lobby with countdowns turned off in the
    // settings file: alternating rounds, so that a change of load on the machine falls on both alike.
    auto off_config = dir / "countdowns-off";
    std::filesystem::create_directories(off_config / "matka");
    std::ofstream(off_config / "matka" / "settings.json") << R"({"countdowns": false})";
    std::vector<double> with_countdowns, without_countdowns;
    for (int round = 0; round < 3; ++round) {
        with_countdowns.push_back(lobby_idle_share(dir, service, std::nullopt) * 100);
        without_countdowns.push_back(lobby_idle_share(dir, service, off_config) * 100);
    }
    spread("idle CPU, countdowns on", with_countdowns);
    spread("idle CPU, countdowns off", without_countdowns);
    std::printf("%-34s on %9.3f %%  off %9.3f %%  ratio %6.2f   budget under 0.5%% of a core\n", "idle CPU with countdowns (median)",
        median(with_countdowns), median(without_countdowns),
        median(without_countdowns) > 0 ? median(with_countdowns) / median(without_countdowns) : 0.0);

    kill(service.child.pid, SIGTERM);
    finish(service.child, Clock::now());
    std::filesystem::remove_all(dir);
    return 0;
}
