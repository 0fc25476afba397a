// Bet placements per second over loopback keep-alive connections, against a bare cpp-httplib handler with the
// same connection settings that answers a fixed reply, at 8 and at 64 connections; and how long each of 64
// connections opened at once waits for its first reply.
//
// Every connection is opened and has had one reply before the clock starts, both sides do the same number of
// requests, the rounds alternate, and a round whose connecting took longer than its work is reported as spoilt
// (exit status 1): the figure would then measure the listen queue, not the handler.
#include "bench/refservice/BenchStore.h"
#include "refservice/Accounts.h"
#include "refservice/Log.h"
#include "refservice/Payments.h"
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
#include <pthread.h>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int rounds = 5;
constexpr int requests_per_round = 12'000;
constexpr double first_reply_budget_ms = 100;

struct Load {
    int connections;
    double budget;
};
constexpr Load loads[] = { { 8, 0.5 }, { 64, 0.3 } };

struct Round {
    double per_second = 0;
    double connect_seconds = 0;
    double work_seconds = 0;
    int failures = 0;
};

bool placed(const httplib::Result& reply)
{
    return reply && reply->status == 200 && reply->body.find("\"status\":1") != std::string::npos;
}

// Each connection's thread connects and gets one reply, then all start together; the clock runs from that start
// until the last connection has done its share.
Round measure(int port, const std::vector<std::string>& bodies, int connections)
{
    const int each = requests_per_round / connections;
    std::atomic<int> failures { 0 };
    std::latch connected(connections + 1);
    std::latch start(1);
    std::vector<std::thread> threads;
    const auto opening = Clock::now();
    for (int c = 0; c < connections; ++c) {
        threads.emplace_back([&, c] {
            pthread_setname_np(pthread_self(), "bench-client");
            httplib::Client http("127.0.0.1", port);
            http.set_keep_alive(true);
            http.set_tcp_nodelay(true);
            const std::string& body = bodies[c % bodies.size()];
            if (!placed(http.Post("/api/betplace.php", body, "application/x-www-form-urlencoded")))
                ++failures;
            connected.count_down();
            start.wait();
            for (int i = 0; i < each; ++i)
                if (!placed(http.Post("/api/betplace.php", body, "application/x-www-form-urlencoded")))
                    ++failures;
        });
    }
    connected.arrive_and_wait();
    const auto began = Clock::now();
    start.count_down();
    for (auto& thread : threads)
        thread.join();
    const auto ended = Clock::now();
    Round round;
    round.connect_seconds = std::chrono::duration<double>(began - opening).count();
    round.work_seconds = std::chrono::duration<double>(ended - began).count();
    round.per_second = each * connections / round.work_seconds;
    round.failures = failures;
    return round;
}

std::string form_body(const std::string& token)
{
    return "verToken=" + token
        + "&SelectBtn=" + httplib::detail::encode_query_param(R"({"bets":[{"value":1,"index":3}]})")
        + "&market=1&amount=1&panna=1&opneclose=2";
}

// A fresh store with one funded player per connection (up to 64), served on a free port while `work` runs.
class BenchService {
public:
    explicit BenchService(const std::filesystem::path& dir) : m_dir(dir), m_store(dir)
    {
        m_store.database->write([&](refservice::Transaction& tx) {
            for (int c = 0; c < 64; ++c) {
                const auto account
                    = refservice::create_account(tx, "90000009" + std::to_string(10 + c), "Bench", "", "", m_store.now);
                tx.exec("INSERT INTO deposits(account_id, amount_paise, method, reference, state, created_at) "
                        "VALUES(?, ?, 'UPI', ?, 0, ?)",
                    account, std::int64_t { 100'000'000 }, "BENCH" + std::to_string(c), m_store.now);
                refservice::approve_deposit(tx, tx.last_insert_id(), m_store.now);
                m_bodies.push_back(form_body(refservice::open_session(tx, m_store.settings, account, m_store.now)));
            }
        });
    }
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

    const std::vector<std::string>& bodies() const { return m_bodies; }

private:
    std::filesystem::path m_dir;
    refservice_bench::BenchStore m_store;
    std::vector<std::string> m_bodies;
};

Round service_round(const std::filesystem::path& dir, int connections)
{
    BenchService service(dir);
    return service.serve([&](int port) { return measure(port, service.bodies(), connections); });
}

// The baseline: the service's connection settings and the same request bodies, with a handler that does no work.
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
    const Round round = measure(port, std::vector<std::string>(1, form_body(std::string(64, 'a'))), connections);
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

// Returns whether the load met its budget with no failure and no spoilt round.
bool bench_load(const std::filesystem::path& dir, const Load& load)
{
    std::vector<Round> bare, service;
    std::vector<double> ratios;
    bool spoilt = false;
    int failures = 0;
    for (int round = 0; round < rounds; ++round) {
        // Alternate which side goes first, so that neither always meets the machine warmed or disturbed.
        if (round % 2 == 0) {
            bare.push_back(bare_round(load.connections));
            service.push_back(service_round(dir, load.connections));
        } else {
            service.push_back(service_round(dir, load.connections));
            bare.push_back(bare_round(load.connections));
        }
        ratios.push_back(service.back().per_second / bare.back().per_second);
        for (const Round* run : { &bare.back(), &service.back() }) {
            failures += run->failures;
            if (run->connect_seconds > run->work_seconds) {
                spoilt = true;
                std::printf("  round %d spoilt: connecting took %.3f s, the work %.3f s\n", round + 1,
                    run->connect_seconds, run->work_seconds);
            }
        }
    }
    const auto s = refservice_bench::spread_of(rates(service));
    const auto b = refservice_bench::spread_of(rates(bare));
    const auto r = refservice_bench::spread_of(ratios);
    const double ratio = s.median / b.median;
    const bool met = ratio >= load.budget && !spoilt && failures == 0;
    std::printf("bet placements, %d connections:\n", load.connections);
    std::printf("  service %6.0f/s (min %.0f, max %.0f)\n", s.median, s.min, s.max);
    std::printf("  bare    %6.0f/s (min %.0f, max %.0f)\n", b.median, b.min, b.max);
    std::printf("  ratio %.2f (rounds %.2f to %.2f, median %.2f), budget at least %.2f, %d failed: %s\n", ratio, r.min,
        r.max, r.median, load.budget, failures, met ? "within budget" : "OVER BUDGET");
    return met;
}

// 64 keep-alive connections opened at the same moment, each sending one bet: the time from that moment to each
// one's reply.
bool bench_first_replies(const std::filesystem::path& dir)
{
    constexpr int connections = 64;
    BenchService service(dir);
    const std::vector<double> waits = service.serve([&](int port) {
        std::vector<double> ms(connections, 1e9);
        std::latch start(connections + 1);
        std::vector<std::thread> threads;
        for (int c = 0; c < connections; ++c) {
            threads.emplace_back([&, c] {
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

int main()
{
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
    std::printf("cores this process may use: %d\n", CPU_COUNT(&cpus));
    bool met = true;
    for (const Load& load : loads)
        met = bench_load(store, load) && met;
    met = bench_first_replies(store) && met;
    std::filesystem::remove_all(dir);
    return met ? 0 : 1;
}
