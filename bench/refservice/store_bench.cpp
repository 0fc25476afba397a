// Bet placements per second and their 99th percentile latency over loopback keep-alive connections, on PostgreSQL
// beside SQLite, at 1, 8 and 64 connections, for one service instance and for two on one store (the connections
// shared out between them). Then the operator's worst minute, 8-number bet lists on 64 connections, with two
// instances on one PostgreSQL store. The PostgreSQL server is a private one on a loopback port, at its default
// durability (every commit synced), as an operator would run it; SQLite syncs every answered write as always.
//
// Each round is a fresh store with one funded player per connection; the two stores take turns at going first,
// three rounds each, and every connection has had one reply before the clock starts.
#include "bench/refservice/BenchStore.h"
#include "bench/refservice/Drive.h"
#include "refservice/Log.h"
#include "refservice/Secrets.h"
#include "refservice/Server.h"
#include "tests/support/PostgresCluster.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using refservice_bench::placed;
using refservice_bench::Round;
using refservice_bench::Send;
using refservice_bench::spread_of;

constexpr int rounds = 3;
constexpr int requests_per_round = 6000;
constexpr int loads[] = { 1, 8, 64 };
constexpr int instance_counts[] = { 1, 2 };
constexpr int most_connections = 64;

// The operator's worst minute, as the bet benchmark takes it on one SQLite instance.
constexpr int worst_minute_numbers = 8;
constexpr int worst_minute_requests = 100'000;
constexpr double worst_minute_rate_budget = 10'000;
constexpr double worst_minute_p99_budget_ms = 50;

enum class Kind { sqlite, postgresql };

const char* name_of(Kind kind)
{
    return kind == Kind::sqlite ? "SQLite" : "PostgreSQL";
}

// A fresh store of one kind, served by `instances` in-process instances of the service, each with a store
// connection of its own (on PostgreSQL, a pool of its own), its context and its server on a free port.
class Deployment {
public:
    Deployment(
        Kind kind, const std::filesystem::path& dir, test_support::PostgresCluster* cluster, int instances, int numbers)
        : m_kind(kind), m_dir(dir)
    {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        if (kind == Kind::postgresql)
            m_uri = cluster->create_database();
        m_store = std::make_unique<refservice_bench::BenchStore>(open());
        m_bodies = refservice_bench::funded_bet_forms(*m_store, most_connections, numbers);
        for (int i = 0; i < instances; ++i) {
            auto& instance = *m_instances.emplace_back(std::make_unique<Instance>());
            instance.database = i == 0 ? nullptr : open();
            refservice::Database& database = i == 0 ? *m_store->database : *instance.database;
            instance.context = std::make_unique<refservice::Context>(
                refservice::Context { database, m_store->settings, m_store->context->clock });
            instance.server = std::make_unique<refservice::Server>(*instance.context, std::nullopt);
            instance.port = instance.server->bind("127.0.0.1", 0);
            instance.thread = std::thread([&instance] { instance.server->run(); });
        }
    }

    ~Deployment()
    {
        for (auto& instance : m_instances) {
            instance->server->stop();
            instance->thread.join();
        }
        m_instances.clear();
        m_store.reset();
        std::filesystem::remove_all(m_dir);
    }

    // `connections` clients shared out in turn between the instances, each sending `requests / connections`
    // requests once all have had their first reply.
    Round drive(int connections, int requests)
    {
        return refservice_bench::drive(connections, requests, nullptr, [&](int c) -> Send {
            auto http = std::make_shared<httplib::Client>("127.0.0.1", m_instances[c % m_instances.size()]->port);
            http->set_keep_alive(true);
            http->set_tcp_nodelay(true);
            const std::string& body = m_bodies[c];
            return [http, &body] {
                return placed(http->Post("/api/betplace.php", body, "application/x-www-form-urlencoded"));
            };
        });
    }

private:
    struct Instance {
        std::unique_ptr<refservice::Database> database;
        std::unique_ptr<refservice::Context> context;
        std::unique_ptr<refservice::Server> server;
        int port = 0;
        std::thread thread;
    };

    std::unique_ptr<refservice::Database> open() const
    {
        if (m_kind == Kind::sqlite)
            return std::make_unique<refservice::Database>(m_dir / "service.db");
        return std::make_unique<refservice::Database>(refservice::PostgresStore { m_uri });
    }

    Kind m_kind;
    std::filesystem::path m_dir;
    std::string m_uri;
    std::unique_ptr<refservice_bench::BenchStore> m_store;
    std::vector<std::string> m_bodies;
    std::vector<std::unique_ptr<Instance>> m_instances;
};

// The rounds of one store: their rates and their 99th percentiles.
struct Rounds {
    std::vector<double> per_second, p99_ms;
    int failures = 0;

    void add(const Round& round)
    {
        per_second.push_back(round.per_second);
        p99_ms.push_back(refservice_bench::percentile(round.latencies_ms, 0.99));
        failures += round.failures;
    }

    void print(const char* label) const
    {
        const auto rate = spread_of(per_second);
        const auto tail = spread_of(p99_ms);
        std::printf("  %-10s %6.0f/s (min %.0f, max %.0f), p99 %5.1f ms (min %.1f, max %.1f), %d failed\n", label,
            rate.median, rate.min, rate.max, tail.median, tail.min, tail.max, failures);
    }
};

std::string load_average()
{
    std::ifstream in("/proc/loadavg");
    double one = 0, five = 0, fifteen = 0;
    in >> one >> five >> fifteen;
    char text[64];
    std::snprintf(text, sizeof text, "%.1f %.1f %.1f", one, five, fifteen);
    return text;
}

// Both stores at one load, in turn; false when a request failed.
bool bench_load(
    const std::filesystem::path& dir, test_support::PostgresCluster* cluster, int instances, int connections)
{
    Rounds sqlite, postgresql;
    for (int round = 0; round < rounds; ++round) {
        for (const Kind kind : round % 2 == 0 ? std::vector { Kind::sqlite, Kind::postgresql }
                                              : std::vector { Kind::postgresql, Kind::sqlite }) {
            Deployment deployment(kind, dir, cluster, instances, 1);
            (kind == Kind::sqlite ? sqlite : postgresql).add(deployment.drive(connections, requests_per_round));
        }
    }
    std::printf("%d instance%s on one store, %d connection%s:\n", instances, instances == 1 ? "" : "s", connections,
        connections == 1 ? "" : "s");
    sqlite.print(name_of(Kind::sqlite));
    postgresql.print(name_of(Kind::postgresql));
    return sqlite.failures == 0 && postgresql.failures == 0;
}

bool bench_worst_minute(const std::filesystem::path& dir, test_support::PostgresCluster* cluster)
{
    Rounds postgresql;
    for (int round = 0; round < rounds; ++round) {
        Deployment deployment(Kind::postgresql, dir, cluster, 2, worst_minute_numbers);
        postgresql.add(deployment.drive(most_connections, worst_minute_requests));
    }
    const auto rate = spread_of(postgresql.per_second);
    const auto tail = spread_of(postgresql.p99_ms);
    const bool met = rate.median >= worst_minute_rate_budget && tail.median <= worst_minute_p99_budget_ms
        && postgresql.failures == 0;
    std::printf("the worst minute, %d-number lists on %d connections, 2 instances on one PostgreSQL, %d rounds of %d "
                "requests:\n",
        worst_minute_numbers, most_connections, rounds, worst_minute_requests);
    postgresql.print(name_of(Kind::postgresql));
    std::printf("  %.0f bet rows/s; budget at least %.0f requests/s with p99 at most %.0f ms: %s\n",
        rate.median * worst_minute_numbers, worst_minute_rate_budget, worst_minute_p99_budget_ms,
        met ? "within budget" : "OVER BUDGET");
    return met;
}

} // namespace

int main()
{
    // Each figure is printed as it is taken, also into a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    refservice::log::set_quiet(true);
    refservice::secrets::initialise();
    // PostgreSQL's own default for the connections a server admits, at its default durability.
    const auto cluster = test_support::PostgresCluster::start({ .max_connections = 100, .durable = true });
    if (!cluster) {
        std::printf("skipped: %s\n", test_support::PostgresCluster::absent_reason().c_str());
        return 0;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "matka-store-bench-XXXXXX").string();
    const char* dir = mkdtemp(pattern.data());
    if (!dir) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::filesystem::path store = std::filesystem::path(dir) / "store";
    std::printf(
        "cores: %u; load average %s at the start\n", std::thread::hardware_concurrency(), load_average().c_str());
    std::printf("bet placements of one number over HTTP, %d rounds of %d requests a store, the stores in turn; "
                "PostgreSQL pools %d connections an instance\n",
        rounds, requests_per_round, refservice::default_store_connections);
    bool met = true;
    for (const int instances : instance_counts)
        for (const int connections : loads)
            met = bench_load(store, cluster.get(), instances, connections) && met;
    met = bench_worst_minute(store, cluster.get()) && met;
    std::printf("load average %s at the end\n", load_average().c_str());
    std::filesystem::remove_all(dir);
    return met ? 0 : 1;
}
