// Bet placements per second over loopback with 8 keep-alive connections, against the same load on a bare
// cpp-httplib handler that answers a fixed reply. The two alternate for five rounds and the median round of each
// counts, so that neither a lucky nor a disturbed round (other work on the machine) decides the figure. Prints both rates and their ratio;
// the budget is 0.5.
#include "refservice/Accounts.h"
#include "refservice/Database.h"
#include "refservice/LocalTime.h"
#include "refservice/Log.h"
#include "refservice/Markets.h"
#include "refservice/Payments.h"
#include "refservice/Schema.h"
#include "refservice/Secrets.h"
#include "refservice/Server.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int connections = 8;
constexpr int requests_per_connection = 1500;
constexpr double budget = 0.5;
constexpr int rounds = 5;

struct Run {
    double per_second = 0;
    int failures = 0;
};

// Every connection posts its own bodies in a loop; the rate is all answered requests over the wall time.
Run measure(int port, const std::vector<std::string>& bodies, const char* path)
{
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    const auto start = std::chrono::steady_clock::now();
    for (int c = 0; c < connections; ++c) {
        threads.emplace_back([&, c] {
            httplib::Client http("127.0.0.1", port);
            http.set_keep_alive(true);
            http.set_tcp_nodelay(true);
            for (int i = 0; i < requests_per_connection; ++i) {
                auto reply = http.Post(path, bodies[c], "application/x-www-form-urlencoded");
                if (!reply || reply->status != 200 || reply->body.find("\"status\":1") == std::string::npos)
                    ++failures;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {connections * requests_per_connection / seconds, failures};
}

// The median rate, with the failures of every round.
Run median(std::vector<Run> runs)
{
    int failures = 0;
    for (const Run& run : runs)
        failures += run.failures;
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.per_second < b.per_second; });
    return {runs[runs.size() / 2].per_second, failures};
}

std::string form_body(const std::string& token)
{
    return "verToken=" + token + "&SelectBtn=" + httplib::detail::encode_query_param(R"({"bets":[{"value":1,"index":3}]})")
           + "&market=1&amount=1&panna=1&opneclose=2";
}

Run service_run(const std::filesystem::path& dir)
{
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    refservice::Settings settings;
    settings.data_dir = dir;
    refservice::Database database(dir / "service.db");
    refservice::create_schema(database);
    // Bets go to a market whose close draw stays open all day.
    const std::int64_t now = refservice::epoch_at(refservice::local_moment(std::time(nullptr)).date, 60);
    refservice::Context context{database, settings, [now] { return now; }};
    std::vector<std::string> bodies;
    database.write([&](refservice::Transaction& tx) {
        refservice::add_market(tx, "Bench", 1438, 1439);
        for (int c = 0; c < connections; ++c) {
            const auto account = refservice::create_account(tx, "90000009" + std::to_string(10 + c), "Bench", "", "", now);
            tx.exec("INSERT INTO deposits(account_id, amount_paise, method, reference, state, created_at) VALUES(?, ?, 'UPI', ?, 0, ?)",
                    account, std::int64_t{10'000'000}, "BENCH" + std::to_string(c), now);
            refservice::approve_deposit(tx, tx.last_insert_id(), now);
            bodies.push_back(form_body(refservice::open_session(tx, settings, account, now)));
        }
    });
    refservice::Server server(context, std::nullopt);
    const int port = server.bind("127.0.0.1", 0);
    std::thread serving([&] { server.run(); });
    const Run run = measure(port, bodies, "/api/betplace.php");
    server.stop();
    serving.join();
    return run;
}

// The baseline: the same server settings and the same request bodies, with a handler that does no work.
Run bare_run()
{
    httplib::Server server;
    server.new_task_queue = [] { return new httplib::ThreadPool(16); };
    server.set_keep_alive_max_count(1000);
    server.set_tcp_nodelay(true);
    server.Post("/api/betplace.php", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"([{"status":1,"wallet":99999.0,"WinAmount":0.0,"UnclearWallet":0.0,"message":"Bet placed successfully"}])",
                             "application/json; charset=utf-8");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    const Run run = measure(port, std::vector<std::string>(connections, form_body(std::string(64, 'a'))), "/api/betplace.php");
    server.stop();
    serving.join();
    return run;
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
    std::vector<Run> bare_rounds, service_rounds;
    for (int round = 0; round < rounds; ++round) {
        bare_rounds.push_back(bare_run());
        service_rounds.push_back(service_run(std::filesystem::path(dir) / "store"));
        std::printf("round %d: service %.0f/s, bare %.0f/s\n", round + 1, service_rounds.back().per_second,
                    bare_rounds.back().per_second);
    }
    const Run bare = median(bare_rounds);
    const Run service = median(service_rounds);
    std::filesystem::remove_all(dir);
    const double ratio = service.per_second / bare.per_second;
    std::printf("reference service bet placements: %.0f/s (%d failed)\n", service.per_second, service.failures);
    std::printf("bare cpp-httplib handler:         %.0f/s (%d failed)\n", bare.per_second, bare.failures);
    std::printf("ratio %.2f (budget at least %.2f): %s\n", ratio, budget, ratio >= budget ? "within budget" : "OVER BUDGET");
    return ratio >= budget && service.failures == 0 && bare.failures == 0 ? 0 : 1;
}
