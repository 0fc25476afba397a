// Bet placements per second of the service over loopback keep-alive connections, with the program's own connection
// limits, against its store's own limit: the same handler, statements, writer and durability called from as many
// threads with no HTTP, at 1, 8 and 64 connections. At one connection the bare cost of the HTTP layer is also
// taken, from a cpp-httplib handler with the service's connection settings that answers a fixed reply. Then the
// operator's worst minute: 8-number bet lists on 64 connections for half a minute, with its rate and its 99th
// percentile latency. Last, how long each of 64 connections opened at once waits for its first reply.
//
// Every connection is opened and has had one reply before the clock starts, both sides do the same number of
// requests, the rounds alternate, and a round whose connecting took longer than its work is reported as spoilt
// (exit status 1): the figure would then measure the listen queue, not the handler.
#include "bench/refservice/BenchStore.h"
#include "bench/refservice/Drive.h"
#include "refservice/Endpoints.h"
#include "refservice/Form.h"
#include "refservice/Log.h"
#include "refservice/Secrets.h"
#include "refservice/Server.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <latch>
#include <memory>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using refservice_bench::drive;
using refservice_bench::percentile;
using refservice_bench::placed;
using refservice_bench::Round;
using refservice_bench::Send;

constexpr int rounds = 5;
constexpr int requests_per_round = 12'000;
constexpr double first_reply_budget_ms = 100;

// The budget is the least share of the store's limit the service must reach; 0 means the figure is only shown.
struct Load {
    int connections;
    double budget;
};
constexpr Load loads[] = { { 1, 0 }, { 8, 0.7 }, { 64, 0.7 } };

// The operator's worst minute: a third of 100k players betting two or three lists of about eight numbers in the
// last minute before a popular market closes.
constexpr int worst_minute_connections = 64;
constexpr int worst_minute_numbers = 8;
constexpr int worst_minute_rounds = 3;
constexpr int worst_minute_requests = 100'000; // about ten seconds at the rate wanted, three rounds of it
constexpr double worst_minute_rate_budget = 10'000;
constexpr double worst_minute_p99_budget_ms = 50;
// At one connection the service may take the bare handler's time plus the limit's, and this much more.
constexpr double latency_allowance = 1.2;

// With --server-cores N the service (its threads, or the limit's direct callers) runs on the first N cores and the
// clients that talk HTTP to it on the others, as a player's phone is not the server; empty when not asked for.
cpu_set_t g_client_cores;
bool g_clients_apart = false;

Round over_http(int port, const std::vector<std::string>& bodies, int connections, int requests)
{
    return drive(connections, requests, g_clients_apart ? &g_client_cores : nullptr, [&](int c) -> Send {
        auto http = std::make_shared<httplib::Client>("127.0.0.1", port);
        http->set_keep_alive(true);
        http->set_tcp_nodelay(true);
        const std::string& body = bodies[c % bodies.size()];
        return [http, &body] {
            return placed(http->Post("/api/betplace.php", body, "application/x-www-form-urlencoded"));
        };
    });
}

// A fresh store with one funded player per connection (up to 64), served on a free port while `work` runs, or
// called directly.
class BenchService {
public:
    BenchService(const std::filesystem::path& dir, int numbers)
        : m_dir(dir), m_store(dir), m_bodies(refservice_bench::funded_bet_forms(m_store, 64, numbers))
    { }
    ~BenchService() { std::filesystem::remove_all(m_dir); }

    template<typename Work>
    auto serve(Work&& work)
    {
        refservice::Server server(*m_store.context, std::nullopt);
        const int port = server.bind("127.0.0.1", 0);
        std::thread serving([&] { server.run(); });
        auto result = work(port);
        server.stop();
        serving.join();
        return result;
    }

    // The store's own limit: what the server does with a request once it has read it (the form, the handler with
    // its statements and the writer's group commit, the reply's text), with no HTTP around it.
    Round call_directly(int connections, int requests)
    {
        const refservice::Endpoint& endpoint = *std::find_if(refservice::endpoints().begin(),
            refservice::endpoints().end(), [](const refservice::Endpoint& e) { return e.name == "betplace.php"; });
        return drive(connections, requests, nullptr, [&](int c) -> Send {
            const std::string& body = m_bodies[c % m_bodies.size()];
            return [this, &endpoint, &body] {
                const refservice::Form form = refservice::Form::parse(body);
                form.only(endpoint.fields);
                return placed(endpoint.handler(*m_store.context, form).dump());
            };
        });
    }

    const std::vector<std::string>& bodies() const { return m_bodies; }

private:
    std::filesystem::path m_dir;
    refservice_bench::BenchStore m_store;
    std::vector<std::string> m_bodies;
};

Round service_round(const std::filesystem::path& dir, int connections, int numbers, int requests)
{
    BenchService service(dir, numbers);
    return service.serve([&](int port) { return over_http(port, service.bodies(), connections, requests); });
}

Round limit_round(const std::filesystem::path& dir, int connections)
{
    BenchService service(dir, 1);
    return service.call_directly(connections, requests_per_round);
}

// The HTTP layer's own cost: the service's connection settings and the same request bodies, with a handler that
// does no work.
Round bare_round(int connections)
{
    httplib::Server server;
    int listen_socket = -1;
    refservice::apply_connection_settings(server, listen_socket);
    server.Post("/api/betplace.php", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(
            R"([{"status":1,"wallet":99999.0,"WinAmount":0.0,"UnclearWallet":0.0,"message":"Bet placed successfully"}])",
            "application/json; charset=utf-8");
    });
    const int port = refservice::bind_listener(server, listen_socket, "127.0.0.1", 0);
    std::thread serving([&] { server.listen_after_bind(); });
    const Round round
        = over_http(port, std::vector<std::string>(1, refservice_bench::bet_form(std::string(64, 'a'), 1)), connections,
            requests_per_round);
    server.stop();
    serving.join();
    return round;
}

std::vector<double> rates(const std::vector<Round>& runs)
{
    std::vector<double> out;
    for (const Round& run : runs)
        out.push_back(run.per_second);
    return out;
}

double median_latency(const Round& round)
{
    return refservice_bench::spread_of(round.latencies_ms).median;
}

// Alternates which side goes first, so that neither always meets the machine warmed or disturbed.
template<typename First, typename Second>
void in_turn(int round, const First& first, const Second& second)
{
    if (round % 2 == 0) {
        first();
        second();
    } else {
        second();
        first();
    }
}

// Counts failures and spoilt rounds; true when the round is sound.
bool sound(const Round& run, int round, int& failures)
{
    failures += run.failures;
    if (run.connect_seconds <= run.work_seconds)
        return true;
    std::printf("  round %d spoilt: connecting took %.3f s, the work %.3f s\n", round + 1, run.connect_seconds,
        run.work_seconds);
    return false;
}

// Returns whether the load met its budget with no failure and no spoilt round.
bool bench_load(const std::filesystem::path& dir, const Load& load)
{
    std::vector<Round> limit, service, bare;
    std::vector<double> ratios;
    bool spoilt = false;
    int failures = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto take_service
            = [&] { service.push_back(service_round(dir, load.connections, 1, requests_per_round)); };
        const auto take_limit = [&] { limit.push_back(limit_round(dir, load.connections)); };
        in_turn(round, take_limit, take_service);
        if (load.connections == 1)
            bare.push_back(bare_round(load.connections));
        ratios.push_back(service.back().per_second / limit.back().per_second);
        spoilt = !sound(service.back(), round, failures) | spoilt;
        spoilt = !sound(limit.back(), round, failures) | spoilt;
        if (!bare.empty())
            spoilt = !sound(bare.back(), round, failures) | spoilt;
    }
    const auto s = refservice_bench::spread_of(rates(service));
    const auto l = refservice_bench::spread_of(rates(limit));
    const auto r = refservice_bench::spread_of(ratios);
    const double ratio = s.median / l.median;
    bool met = ratio >= load.budget && !spoilt && failures == 0;
    std::printf("bet placements, %d connection%s:\n", load.connections, load.connections == 1 ? "" : "s");
    std::printf("  service %6.0f/s (min %.0f, max %.0f)\n", s.median, s.min, s.max);
    std::printf("  limit   %6.0f/s (min %.0f, max %.0f)\n", l.median, l.min, l.max);
    if (load.budget > 0)
        std::printf("  ratio %.2f (rounds %.2f to %.2f, median %.2f), budget at least %.2f, %d failed: %s\n", ratio,
            r.min, r.max, r.median, load.budget, failures, met ? "within budget" : "OVER BUDGET");
    else
        std::printf(
            "  ratio %.2f (rounds %.2f to %.2f, median %.2f), %d failed\n", ratio, r.min, r.max, r.median, failures);
    if (!bare.empty()) {
        std::vector<double> service_ms, limit_ms, bare_ms;
        for (int round = 0; round < rounds; ++round) {
            service_ms.push_back(median_latency(service[round]));
            limit_ms.push_back(median_latency(limit[round]));
            bare_ms.push_back(median_latency(bare[round]));
        }
        const double service_median = refservice_bench::spread_of(service_ms).median;
        const double allowed
            = (refservice_bench::spread_of(bare_ms).median + refservice_bench::spread_of(limit_ms).median)
            * latency_allowance;
        const bool latency_met = service_median <= allowed;
        std::printf("  median latency: service %.3f ms, bare handler %.3f ms, limit %.3f ms; budget (bare + limit) x "
                    "%.1f = %.3f ms: %s\n",
            service_median, refservice_bench::spread_of(bare_ms).median, refservice_bench::spread_of(limit_ms).median,
            latency_allowance, allowed, latency_met ? "within budget" : "OVER BUDGET");
        met = met && latency_met;
    }
    return met;
}

// The operator's worst minute, over HTTP with every reply durable: its rate and the 99th percentile of its
// latencies, round by round.
bool bench_worst_minute(const std::filesystem::path& dir)
{
    std::vector<double> per_second, limit_per_second, p99;
    bool spoilt = false;
    int failures = 0;
    for (int round = 0; round < worst_minute_rounds; ++round) {
        const auto take_service = [&] {
            const Round run = service_round(dir, worst_minute_connections, worst_minute_numbers, worst_minute_requests);
            per_second.push_back(run.per_second);
            p99.push_back(percentile(run.latencies_ms, 0.99));
            spoilt = !sound(run, round, failures) | spoilt;
        };
        // The store's limit for the same lists, to tell the writer's share from the HTTP layer's.
        const auto take_limit = [&] {
            BenchService service(dir, worst_minute_numbers);
            const Round run = service.call_directly(worst_minute_connections, worst_minute_requests);
            limit_per_second.push_back(run.per_second);
            spoilt = !sound(run, round, failures) | spoilt;
        };
        in_turn(round, take_service, take_limit);
    }
    const auto rate = refservice_bench::spread_of(per_second);
    const auto limit = refservice_bench::spread_of(limit_per_second);
    const auto tail = refservice_bench::spread_of(p99);
    const bool met = rate.median >= worst_minute_rate_budget && tail.median <= worst_minute_p99_budget_ms && !spoilt
        && failures == 0;
    std::printf("the worst minute, %d-number lists on %d connections, %d rounds of %d requests:\n",
        worst_minute_numbers, worst_minute_connections, worst_minute_rounds, worst_minute_requests);
    std::printf("  service %6.0f requests/s (min %.0f, max %.0f), %.0f bet rows/s; budget at least %.0f/s\n",
        rate.median, rate.min, rate.max, rate.median * worst_minute_numbers, worst_minute_rate_budget);
    std::printf("  limit   %6.0f requests/s (min %.0f, max %.0f); ratio %.2f\n", limit.median, limit.min, limit.max,
        rate.median / limit.median);
    std::printf("  p99 %.1f ms (min %.1f, max %.1f); budget at most %.0f ms; %d failed: %s\n", tail.median, tail.min,
        tail.max, worst_minute_p99_budget_ms, failures, met ? "within budget" : "OVER BUDGET");
    return met;
}

// 64 keep-alive connections opened at the same moment, each sending one bet: the time from that moment to each
// one's reply.
bool bench_first_replies(const std::filesystem::path& dir)
{
    constexpr int connections = 64;
    BenchService service(dir, 1);
    const std::vector<double> waits = service.serve([&](int port) {
        std::vector<double> ms(connections, 1e9);
        std::latch start(connections + 1);
        std::vector<std::thread> threads;
        for (int c = 0; c < connections; ++c) {
            threads.emplace_back([&, c] {
                if (g_clients_apart)
                    pthread_setaffinity_np(pthread_self(), sizeof g_client_cores, &g_client_cores);
                httplib::Client http("127.0.0.1", port);
                http.set_keep_alive(true);
                start.arrive_and_wait();
                const auto sent = Clock::now();
                if (placed(http.Post("/api/betplace.php", service.bodies()[c], "application/x-www-form-urlencoded")))
                    ms[c] = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
                // Stay connected until every connection has its reply, as a player's open app would.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            });
        }
        start.arrive_and_wait();
        for (auto& thread : threads)
            thread.join();
        return ms;
    });
    const auto w = refservice_bench::spread_of(waits);
    const bool met = w.max <= first_reply_budget_ms;
    std::printf(
        "first replies, 64 connections opened at once: median %.1f ms, min %.1f, max %.1f (budget every one within "
        "%.0f ms): %s\n",
        w.median, w.min, w.max, first_reply_budget_ms, met ? "within budget" : "OVER BUDGET");
    return met;
}

} // namespace

// Takes the service's cores from `--server-cores N`: the process (and every thread it starts) keeps the first N
// of the cores it may use, and the HTTP clients get the rest. False for anything else on the command line.
bool place_on_cores(int argc, char** argv)
{
    if (argc == 1)
        return true;
    if (argc != 3 || std::string_view(argv[1]) != "--server-cores")
        return false;
    const int wanted = std::atoi(argv[2]);
    cpu_set_t all;
    CPU_ZERO(&all);
    sched_getaffinity(0, sizeof all, &all);
    if (wanted < 1 || wanted >= CPU_COUNT(&all))
        return true; // Not enough cores to keep the clients apart: all share them, as without the option.
    cpu_set_t server;
    CPU_ZERO(&server);
    CPU_ZERO(&g_client_cores);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &all))
            continue;
        if (taken++ < wanted)
            CPU_SET(cpu, &server);
        else
            CPU_SET(cpu, &g_client_cores);
    }
    sched_setaffinity(0, sizeof server, &server);
    g_clients_apart = true;
    return true;
}

int main(int argc, char** argv)
{
    if (!place_on_cores(argc, argv)) {
        std::fprintf(stderr, "usage: refservice_bench [--server-cores N]\n");
        return 2;
    }
    refservice::log::set_quiet(true);
    refservice::secrets::initialise();
    std::string pattern = (std::filesystem::temp_directory_path() / "matka-bench-XXXXXX").string();
    const char* dir = mkdtemp(pattern.data());
    if (!dir) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::filesystem::path store = std::filesystem::path(dir) / "store";
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    sched_getaffinity(0, sizeof cpus, &cpus);
    if (g_clients_apart)
        std::printf("cores the service may use: %d; its HTTP clients run on %d others\n", CPU_COUNT(&cpus),
            CPU_COUNT(&g_client_cores));
    else
        std::printf("cores this process may use: %d\n", CPU_COUNT(&cpus));
    bool met = true;
    for (const Load& load : loads)
        met = bench_load(store, load) && met;
    met = bench_worst_minute(store) && met;
    met = bench_first_replies(store) && met;
    std::filesystem::remove_all(dir);
    return met ? 0 : 1;
}
