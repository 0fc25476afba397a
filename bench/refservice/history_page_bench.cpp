// The cost of one page of a player's bet history with 1k and with 100k bets: the first page and the last, each
// through the endpoint's handler on the same store as the service uses. A page should cost the same however long
// the history is (budget: 100k within 2x of 1k). Stores are made before the clock starts; the two sizes alternate
// for five rounds.
#include "refservice/Accounts.h"
#include "refservice/Database.h"
#include "refservice/Endpoints.h"
#include "refservice/LocalTime.h"
#include "refservice/Log.h"
#include "refservice/Markets.h"
#include "refservice/Schema.h"
#include "refservice/Secrets.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int rounds = 5;
constexpr int pages_per_round = 2000;
constexpr double budget = 2.0;

// One player with `bets` bets, as placement leaves them: places 1..N and the count on the account.
class History {
public:
    History(const std::filesystem::path& dir, int bets) : m_bets(bets)
    {
        std::filesystem::create_directories(dir);
        m_settings.data_dir = dir;
        m_database = std::make_unique<refservice::Database>(dir / "service.db");
        refservice::create_schema(*m_database);
        const std::int64_t now = refservice::epoch_at(refservice::local_moment(std::time(nullptr)).date, 60);
        m_context = std::make_unique<refservice::Context>(refservice::Context{*m_database, m_settings, [now] { return now; }});
        m_database->write([&](refservice::Transaction& tx) {
            refservice::add_market(tx, "Bench", 1438, 1439);
            const auto account = refservice::create_account(tx, "9000000990", "Bench", "", "", now);
            m_token = refservice::open_session(tx, m_settings, account, now);
            for (int place = 1; place <= bets; ++place)
                tx.exec(R"(INSERT INTO bets(account_id, market_id, draw_date, draw, panna, number, points, created_at, place)
                    VALUES(?, 1, '2026-12-01', 1, 1, ?, 10, ?, ?))",
                        account, place % 10, now - bets + place, place);
            tx.exec("UPDATE accounts SET bet_count = ? WHERE id = ?", bets, account);
        });
    }

    int last_page() const { return (m_bets + 9) / 10; }

    // The time of one page, in microseconds, as the median of many; fails loudly on a wrong page.
    double page_micros(int page) const
    {
        const refservice::Form form = refservice::Form::parse("verToken=" + m_token + "&page=" + std::to_string(page));
        const auto start = Clock::now();
        std::size_t rows = 0;
        for (int i = 0; i < pages_per_round; ++i)
            rows += refservice::mybirds(*m_context, form)["MarketdataHistroy"].size();
        const double micros = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / pages_per_round;
        if (rows != static_cast<std::size_t>(pages_per_round) * 10) {
            std::fprintf(stderr, "page %d of %d bets had %zu rows over the round\n", page, m_bets, rows);
            std::exit(2);
        }
        return micros;
    }

private:
    int m_bets;
    refservice::Settings m_settings;
    std::unique_ptr<refservice::Database> m_database;
    std::unique_ptr<refservice::Context> m_context;
    std::string m_token;
};

struct Spread {
    double min = 0, median = 0, max = 0;
};

Spread spread_of(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

} // namespace

int main()
{
    refservice::log::set_quiet(true);
    refservice::secrets::initialise();
    std::string pattern = (std::filesystem::temp_directory_path() / "matka-history-bench-XXXXXX").string();
    const char* dir = mkdtemp(pattern.data());
    if (!dir) {
        std::perror("mkdtemp");
        return 2;
    }
    bool met = true;
    {
        const History small(std::filesystem::path(dir) / "1k", 1'000);
        const History large(std::filesystem::path(dir) / "100k", 100'000);
        const struct {
            const char* name;
            int small_page;
            int large_page;
        } pages[] = {{"first page", 1, 1}, {"last page", small.last_page(), large.last_page()}};
        for (const auto& page : pages) {
            std::vector<double> small_times, large_times;
            for (int round = 0; round < rounds; ++round) {
                if (round % 2 == 0) {
                    small_times.push_back(small.page_micros(page.small_page));
                    large_times.push_back(large.page_micros(page.large_page));
                } else {
                    large_times.push_back(large.page_micros(page.large_page));
                    small_times.push_back(small.page_micros(page.small_page));
                }
            }
            const Spread s = spread_of(small_times);
            const Spread l = spread_of(large_times);
            const double ratio = l.median / s.median;
            met = met && ratio <= budget;
            std::printf("bet history, %s: 1k bets %.1f us (min %.1f, max %.1f), 100k bets %.1f us (min %.1f, max %.1f), "
                        "ratio %.2f (budget at most %.1f): %s\n",
                        page.name, s.median, s.min, s.max, l.median, l.min, l.max, ratio, budget,
                        ratio <= budget ? "within budget" : "OVER BUDGET");
        }
    }
    std::filesystem::remove_all(dir);
    return met ? 0 : 1;
}
