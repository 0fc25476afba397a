// The cost of one page of a player's bet history with 1k and with 100k bets: the first page and the last, each
// through the endpoint's handler on the same store as the service uses. A page should cost the same however long
// the history is (budget: 100k within 2x of 1k). Stores are made before the clock starts; the two sizes alternate
// for five rounds.
#include "bench/refservice/BenchStore.h"
#include "refservice/Accounts.h"
#include "refservice/Endpoints.h"
#include "refservice/Log.h"
#include "refservice/Secrets.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
    History(const std::filesystem::path& dir, int bets) : m_bets(bets), m_store(dir)
    {
        m_store.database->write([&](refservice::Transaction& tx) {
            const std::int64_t now = m_store.now;
            const auto account = refservice::create_account(tx, "9000000990", "Bench", "", "", now);
            m_token = refservice::open_session(tx, m_store.settings, account, now);
            for (int place = 1; place <= bets; ++place)
                tx.exec(
                    R"(INSERT INTO bets(account_id, market_id, draw_date, draw, panna, number, points, created_at, place)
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
            rows += refservice::mybirds(*m_store.context, form)["MarketdataHistroy"].size();
        const double micros = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / pages_per_round;
        if (rows != static_cast<std::size_t>(pages_per_round) * 10) {
            std::fprintf(stderr, "page %d of %d bets had %zu rows over the round\n", page, m_bets, rows);
            std::exit(2);
        }
        return micros;
    }

private:
    int m_bets;
    refservice_bench::BenchStore m_store;
    std::string m_token;
};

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
        } pages[] = { { "first page", 1, 1 }, { "last page", small.last_page(), large.last_page() } };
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
            const auto s = refservice_bench::spread_of(small_times);
            const auto l = refservice_bench::spread_of(large_times);
            const double ratio = l.median / s.median;
            met = met && ratio <= budget;
            std::printf(
                "bet history, %s: 1k bets %.1f us (min %.1f, max %.1f), 100k bets %.1f us (min %.1f, max %.1f), "
                "ratio %.2f (budget at most %.1f): %s\n",
                page.name, s.median, s.min, s.max, l.median, l.min, l.max, ratio, budget,
                ratio <= budget ? "within budget" : "OVER BUDGET");
        }
    }
    std::filesystem::remove_all(dir);
    return met ? 0 : 1;
}
