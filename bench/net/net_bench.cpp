// Two figures of the request road, each a ratio against a bare baseline on the same work:
//   - 1000 sequential loopback form posts through the client (a routine on service::post, the frame loop pumping
//     the curl multi transport) against the same 1000 through one libcurl easy handle in a plain loop;
//   - decoding history replies of 10, 1000 and 5000 records through JsonHelper against nlohmann's raw parse of
//     the same text (min, median and max per call; the ratio of the medians).
// Each side runs several rounds, interleaved, so that a noisy moment of the machine does not land on one side
// only. Exits non-zero when a ratio misses its budget.
#include "platform/app/Application.h"
#include "platform/json/Record.h"
#include "platform/net/Http.h"
#include "platform/store/PreferenceStore.h"
#include "service/JsonHelper.h"
#include "service/Service.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/Processes.h"
#include "tests/support/TestApp.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int request_count = 1000;
constexpr int rounds = 9;
constexpr double request_budget = 1.15;
constexpr int decode_rounds = 15;
constexpr double decode_budget = 1.25;
constexpr const char* reply_body
    = R"([{"status":1,"depositWallet":1250.5,"winWallet":300,"UnclearWallet":0,"message":"ok"}])";

double seconds_of(const std::function<void()>& work)
{
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The fastest round of each side, the sides taking turns.
std::pair<double, double> fastest_rounds(const std::function<void()>& measured, const std::function<void()>& baseline)
{
    double best_measured = 1e300;
    double best_baseline = 1e300;
    for (int round = 0; round < rounds; ++round) {
        best_baseline = std::min(best_baseline, seconds_of(baseline));
        best_measured = std::min(best_measured, seconds_of(measured));
    }
    return { best_measured, best_baseline };
}

std::size_t append_body(char* data, std::size_t size, std::size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

void bare_curl_loop(const std::string& url, const std::string& body)
{
    CURL* easy = curl_easy_init();
    std::string reply;
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, append_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply);
    for (int i = 0; i < request_count; ++i) {
        reply.clear();
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
        if (curl_easy_perform(easy) != CURLE_OK || reply != reply_body)
            throw std::runtime_error("the bare loop's request failed");
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
}

// One request at a time, each started by the routine as the previous reply arrived, frames run as the GUI runs
// them while a request is in flight: wait for network activity, then a frame.
platform::Routine client_requests(int& done)
{
    for (int i = 0; i < request_count; ++i) {
        auto request = service::post("livewalletdata.php", { { "verToken", service::stored_token() } });
        auto reply = co_await request;
        if (!reply.succeeded || reply.status != 200 || reply.body != reply_body)
            throw std::runtime_error("the client's request failed: " + reply.error);
        ++done;
    }
}

void client_loop(platform::Application& app, platform::net::HttpTransport& http)
{
    platform::Scope scope(app.scheduler());
    int done = 0;
    scope.start(client_requests(done));
    while (done < request_count && scope.live_routines() > 0) {
        http.wait(100);
        app.frame(1.0 / 60);
    }
    if (done < request_count)
        throw std::runtime_error("the client's routine ended early");
}

double request_ratio()
{
    test_support::LoopbackServer server;
    server.http().Post("/api/livewalletdata.php",
        [](const httplib::Request&, httplib::Response& res) { res.set_content(reply_body, "application/json"); });
    server.start();

    test_support::TempDir dir;
    auto store = platform::PreferenceStore::open(dir.path() / "prefs.sqlite3");
    store->set_string("Token", "a3f9c2e1d4b5a6978812aa0c5d3e4f60");
    auto http = platform::net::make_curl_transport();
    test_support::RecordedSystem system;
    platform::VirtualClock clock(test_support::test_morning());
    platform::Application app(clock, test_support::real_assets(), *store, *http, system);
    service::AppUrl = server.url("/api/");

    std::string url = server.url("/api/livewalletdata.php");
    std::string body = platform::net::encode_form({ { "verToken", store->get_string("Token") } });
    auto [client, bare] = fastest_rounds([&] { client_loop(app, *http); }, [&] { bare_curl_loop(url, body); });
    std::printf("  client %.1f us per request, bare libcurl %.1f us per request\n", client / request_count * 1e6,
        bare / request_count * 1e6);
    return client / bare;
}

// A bet history entry as the history pages list them.
struct HistoryEntry {
    std::int32_t id = 0;
    std::string marketname;
    std::string gametype;
    std::string number;
    float amount = 0;
    float winamoiunt = 0;
    std::int32_t status = 0;
    std::int32_t openclose = 0;
    std::int64_t placed = 0;
    std::string date;
};
MATKA_RECORD(HistoryEntry, id, marketname, gametype, number, amount, winamoiunt, status, openclose, placed, date)

std::string history_reply(int entries)
{
    std::vector<HistoryEntry> list;
    for (int i = 0; i < entries; ++i) {
        list.push_back({ i + 1, "KALYAN MORNING " + std::to_string(i % 17), "Single Pana",
            std::to_string(100 + i % 900), 10.0f + float(i % 50) * 2.5f, i % 7 == 0 ? 1400.0f : 0.0f, i % 3, 1 + i % 2,
            1766390400000LL + i * 60000LL, "2026-12-22 10:" + std::to_string(10 + i % 50) + ":00" });
    }
    return platform::json::write_value(list).dump();
}

struct Spread {
    double min;
    double median;
    double max;
};

Spread spread_of(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return { times.front(), times[times.size() / 2], times.back() };
}

// Decoding a reply of `entries` records against a raw parse of the same text, each round `calls` calls of each
// side, the sides taking turns; the ratio is that of the medians.
double decode_ratio(int entries, int calls)
{
    const std::string reply = history_reply(entries);
    std::size_t records = 0;
    std::size_t values = 0;
    std::vector<double> decode_times;
    std::vector<double> parse_times;
    for (int round = 0; round < decode_rounds; ++round) {
        parse_times.push_back(seconds_of([&] {
            for (int i = 0; i < calls; ++i)
                values += platform::json::Json::parse(reply).size();
        }) / calls);
        decode_times.push_back(seconds_of([&] {
            for (int i = 0; i < calls; ++i)
                records += JsonHelper::FromJson<HistoryEntry>(reply).size();
        }) / calls);
    }
    if (records != values)
        throw std::runtime_error("the two sides read different numbers of records");
    Spread decode = spread_of(decode_times);
    Spread parse = spread_of(parse_times);
    double ratio = decode.median / parse.median;
    std::printf("  %5d records, %7.1f KiB: records min/median/max %.1f/%.1f/%.1f us, raw parse %.1f/%.1f/%.1f us, "
                "ratio %.3f (budget under %.2f)\n",
        entries, reply.size() / 1024.0, decode.min * 1e6, decode.median * 1e6, decode.max * 1e6, parse.min * 1e6,
        parse.median * 1e6, parse.max * 1e6, ratio, decode_budget);
    return ratio;
}

}

int main()
{
    try {
        double requests = request_ratio();
        std::printf("ratio request overhead vs bare libcurl, %d loopback requests: %.3f (budget under %.2f)\n",
            request_count, requests, request_budget);
        std::printf("history replies decoded into records vs raw nlohmann parse:\n");
        bool decoding_within = true;
        for (auto [entries, calls] : { std::pair { 10, 4000 }, std::pair { 1000, 40 }, std::pair { 5000, 8 } })
            decoding_within &= decode_ratio(entries, calls) < decode_budget;
        std::fflush(stdout);
        return requests < request_budget && decoding_within ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_net: %s\n", e.what());
        return 1;
    }
}
