// The web client's budgets, each against a baseline measured in the same run, in alternated rounds on fresh
// browser profiles: the first load's transfer (what Chromium's network events say came over the wire for the
// page's files), the time from navigation to the first drawn frame, against a minimal SDL2 + Dear ImGui page built
// the same way; the idle lobby's CPU (the whole browser's, and its page's main thread), against the minimal page
// once it is idle; and the WebAssembly memory after a tour of the screens, against the minimal page's.
#include "bench/Rounds.h"
#include "tests/support/Browser.h"
#include "tests/support/Processes.h"
#include "tests/support/WebPage.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using test_support::Browser;
using test_support::ServiceProcess;

const std::filesystem::path client_dir = MATKA_WEB_DIR;
const std::filesystem::path baseline_dir = BASELINE_WEB_DIR;
constexpr double phone_pixel_ratio = 3;
constexpr double idle_seconds = 10;
constexpr double mib = 1024.0 * 1024.0;

// Before any script of the page runs: the time of its first WebGL draw call, the frame being drawn.
const char* const first_draw_probe = R"(
(() => {
  for (const type of [WebGLRenderingContext, WebGL2RenderingContext]) {
    for (const name of ["drawArrays", "drawElements"]) {
      const draw = type.prototype[name];
      type.prototype[name] = function(...args) {
        if (window.firstDrawMs === undefined) window.firstDrawMs = performance.now();
        return draw.apply(this, args);
      };
    }
  }
})();
)";

// A browser on a fresh profile with a phone's screen at pixel ratio 3, the probe in place.
std::unique_ptr<Browser> phone_browser(Browser::Compositing compositing)
{
    auto browser = Browser::start({}, compositing);
    if (!browser)
        return nullptr;
    browser->open_page(test_support::phone_width, test_support::phone_height);
    browser->call("Emulation.setDeviceMetricsOverride",
        { { "width", test_support::phone_width }, { "height", test_support::phone_height },
            { "deviceScaleFactor", phone_pixel_ratio }, { "mobile", true } });
    browser->call("Page.addScriptToEvaluateOnNewDocument", { { "source", first_draw_probe } });
    browser->call("Performance.enable");
    return browser;
}

// CPU seconds used by the process and all its descendants (the browser's renderer, GPU and utility processes).
double tree_cpu_seconds(pid_t root)
{
    std::map<pid_t, pid_t> parents;
    std::map<pid_t, double> seconds;
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    DIR* proc = opendir("/proc");
    if (!proc)
        return 0;
    while (dirent* entry = readdir(proc)) {
        const pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0)
            continue;
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto name_end = stat.rfind(')');
        if (name_end == std::string::npos)
            continue;
        // After the name: state, ppid, then the counters up to utime (14th field) and stime (15th).
        std::istringstream fields(stat.substr(name_end + 2));
        std::string state;
        long ppid = 0, skip = 0, utime = 0, stime = 0;
        fields >> state >> ppid;
        for (int i = 0; i < 9; ++i)
            fields >> skip;
        fields >> utime >> stime;
        parents[pid] = static_cast<pid_t>(ppid);
        seconds[pid] = static_cast<double>(utime + stime) / ticks;
    }
    closedir(proc);
    double total = 0;
    for (auto& [pid, used] : seconds) {
        for (pid_t at = pid; at > 1; at = parents.count(at) ? parents[at] : 0) {
            if (at == root) {
                total += used;

                break;
            }
        }
    }
    return total;
}

double page_metric(Browser& browser, const std::string& name)
{
    const auto metrics = browser.call("Performance.getMetrics");
    for (auto& metric : metrics.at("metrics")) {
        if (metric.at("name") == name)
            return metric.at("value").get<double>();
    }
    return 0;
}

struct Idle {
    double browser_share; // of one core, the whole browser
    double page_share;    // of the page's main thread
};

Idle idle_share(Browser& browser)
{
    const double cpu_before = tree_cpu_seconds(browser.pid());
    const double task_before = page_metric(browser, "ThreadTime");
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(idle_seconds));
    const double cpu = tree_cpu_seconds(browser.pid()) - cpu_before;
    const double task = page_metric(browser, "ThreadTime") - task_before;

    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return { cpu / wall, task / wall };
}

// The bytes that came over the network for the page's own files (the API's replies left out), headers included.
double transferred_bytes(const Browser& browser)
{
    std::map<std::string, std::string> urls;
    double bytes = 0;
    for (auto& event : browser.events) {
        const std::string method = event.message.value("method", "");
        const auto& params = event.message["params"];
        if (method == "Network.responseReceived")
            urls[params.value("requestId", "")] = params["response"].value("url", "");
        if (method == "Network.loadingFinished"
            && urls[params.value("requestId", "")].find("/api/") == std::string::npos)
            bytes += params.value("encodedDataLength", 0.0);
    }
    return bytes;
}

double wasm_memory_mib(Browser& browser)
{
    return browser.evaluate("wasmMemory.buffer.byteLength").get<double>() / mib;
}

// One cold start of a page: its transfer and the time to its first drawn frame.
struct Start {
    double transfer_mib;
    double first_frame_ms;
};

Start cold_start(Browser& browser, const std::string& url)
{
    browser.forget_events();
    browser.call("Page.navigate", { { "url", url } });
    for (int i = 0; i < 600 && browser.evaluate("window.firstDrawMs === undefined") == true; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const double first_frame = browser.evaluate("window.firstDrawMs ?? -1").get<double>();
    // Whatever the page still fetches for its first screen comes in this while.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    browser.call("Runtime.evaluate", { { "expression", "0" } });
    return { transferred_bytes(browser) / mib, first_frame };
}

// The tour from the lobby: a market's games, a game's bet panel, back to the lobby and the bet history.
void tour(Browser& browser)
{
    using test_support::tap;
    for (auto [x, y, seconds] : std::initializer_list<std::tuple<double, double, double>> {
             { 110, 414, 1.5 }, // the first market's open draw: its games
             { 75, 130, 1.5 },  // the first game: its bet panel
             { 32, 30, 1 },     // closed: the games
             { 32, 30, 1 },     // closed: the lobby
             { 32, 30, 1.5 },   // the side panel
             { 50, 466, 2 },    // my bets
         }) {
        tap(browser, x, y);
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
}

void print_load(const char* when)
{
    std::ifstream in("/proc/loadavg");
    double one = 0, five = 0;
    in >> one >> five;
    std::printf("machine %s: %ld cores, load average %.2f (1 min) %.2f (5 min)\n", when, sysconf(_SC_NPROCESSORS_ONLN),
        one, five);
}

// Prints the figure; true when it met its goal.
bool report(const char* figure, const std::vector<double>& ours, const std::vector<double>& theirs, const char* unit,
    const char* baseline, double goal, bool ratio_goal)
{
    const auto a = bench::spread_of(ours);
    const auto b = bench::spread_of(theirs);
    const double ratio = b.median > 0 ? a.median / b.median : 0;
    const bool met = ratio_goal ? ratio <= goal : a.median <= goal;
    std::printf("%-30s client %8.2f %-3s (min %.2f max %.2f)  %s %8.2f %-3s (min %.2f max %.2f)  ratio %5.2f  "
                "goal %s %.2f%s: %s\n",
        figure, a.median, unit, a.min, a.max, baseline, b.median, unit, b.min, b.max, ratio,
        ratio_goal ? "ratio at most" : "at most", goal, ratio_goal ? "" : unit, met ? "met" : "missed");
    return met;
}

}

int main(int argc, char** argv)
{
    int rounds = 3;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    if (!std::filesystem::exists(client_dir / "service-worker.js")
        || !std::filesystem::exists(baseline_dir / "service-worker.js")) {
        std::printf("the web client or the baseline page is not built (tools/bench.sh builds both after ./run web)\n");
        return 1;
    }
    if (!Browser::executable()) {
        std::printf("Chromium is not installed (./run bench installs it)\n");
        return 1;
    }
    print_load("at start");
    ServiceProcess client_service({ "--demo", "--web-dir", client_dir.string() });
    ServiceProcess baseline_service({ "--demo", "--web-dir", baseline_dir.string() });
    const std::string client_url = client_service.site_url() + "play/";
    const std::string baseline_url = baseline_service.site_url() + "play/";

    // Per figure, the client's rounds [0] and the baseline's [1].
    using Samples = std::vector<double>[2];
    Samples transfer, first_frame, memory, idle_browser[2], idle_page[2];
    for (int round = 0; round < rounds; ++round) {
        // The client first in even rounds, the baseline first in odd ones.
        for (int turn = 0; turn < 2; ++turn) {
            const int side = (round + turn) % 2;
            const std::string& url = side == 0 ? client_url : baseline_url;
            for (auto compositing : { Browser::Compositing::software, Browser::Compositing::gpu }) {
                const int way = compositing == Browser::Compositing::software ? 0 : 1;
                auto browser = phone_browser(compositing);
                // The minimal page counts seconds, as the lobby counts down: both show a changed frame each second.
                const Start start = cold_start(*browser, side == 0 ? url : url + "?ticking");
                if (way == 0) {
                    transfer[side].push_back(start.transfer_mib);
                    first_frame[side].push_back(start.first_frame_ms);
                }
                std::this_thread::sleep_for(std::chrono::duration<double>(test_support::splash_seconds));
                if (side == 0)
                    test_support::sign_in_as_demo_player(*browser);
                // The lobby's replies come in and its pictures are drawn; the minimal page waits as long.
                std::this_thread::sleep_for(std::chrono::seconds(5));
                const Idle idle = idle_share(*browser);
                idle_browser[way][side].push_back(idle.browser_share * 100);
                idle_page[way][side].push_back(idle.page_share * 100);
                if (way == 0) {
                    if (side == 0)
                        tour(*browser);
                    memory[side].push_back(wasm_memory_mib(*browser));
                }
            }
        }
    }
    std::printf("%d rounds of each, alternated; a phone's screen of %dx%d at pixel ratio %.0f, headless Chromium\n",
        rounds, test_support::phone_width, test_support::phone_height, phone_pixel_ratio);
    bool met = true;
    met = report("first load, transferred", transfer[0], transfer[1], "MiB", "minimal page", 1.5, false) && met;
    met = report("first drawn frame", first_frame[0], first_frame[1], "ms", "minimal page", 1.5, true) && met;
    const char* const ways[2] = { "CPU compositing", "GPU compositing" };
    for (int way = 0; way < 2; ++way) {
        const std::string browser_figure = std::string("idle lobby, browser, ") + ways[way];
        const std::string page_figure = std::string("idle lobby, main thread, ") + ways[way];
        met = report(browser_figure.c_str(), idle_browser[way][0], idle_browser[way][1], "%", "ticking minimal page",
                  1.0, false)
            && met;
        met = report(page_figure.c_str(), idle_page[way][0], idle_page[way][1], "%", "ticking minimal page", 1.0, false)
            && met;
    }
    met = report("wasm memory after the tour", memory[0], memory[1], "MiB", "minimal page", 64, false) && met;
    print_load("at end");
    return met ? 0 : 1;
}
