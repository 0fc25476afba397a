// What a long list costs a row, at two sizes, in rounds in which the sizes take turns:
//   - the lobby's market list (a controller in every row) at 20k and 80k rows: rebuilt (its rows removed and
//     built again from the same markets), dumped by the driver, and its last row looked up by its path (the
//     driver's `dump` of that row alone);
//   - a page of the bet history rebuilt at a quarter of the rows a page may show and at all of them.
// Work linear in the rows costs the same a row at both sizes; work that grows with their square costs four times
// as much a row at the larger. Before anything is timed the list is brought to the size of the round. min,
// median and max are printed; the ratio is of the medians a row, larger over smaller. Exits non-zero when a
// ratio exceeds 5.
#include "bench/Rounds.h"
#include "driver/Driver.h"
#include "history/MyBirdsHistory.h"
#include "history/RowTexts.h"
#include "markets/MarketGet.h"
#include "tests/support/TestApp.h"

#include <cstdio>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

constexpr int rounds = 5;
constexpr double budget = 5;

// The driver's lines are written and dropped, so that what is timed is the driver's work and not a terminal's.
class Discard : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

// A dump takes no time on the clock; the driver is only handed frames for the commands that wait.
class Frames final : public driver::FrameRunner {
public:
    explicit Frames(test_support::TestApp& client) : m_client(client) { }
    void run_for(double seconds) override { m_client.advance(seconds); }
    void run_frames(int count) override { m_client.frames(count); }
    void set_local_time(platform::LocalTime) override { }
    std::optional<std::string> screenshot(const std::string&) override { return "no screenshots here"; }

private:
    test_support::TestApp& m_client;
};

std::vector<Marketdata> markets_of(std::size_t count)
{
    std::vector<Marketdata> markets;
    for (std::size_t k = 0; k < count; ++k) {
        const std::string n = std::to_string(k + 1);
        markets.push_back({ static_cast<std::int32_t>(k + 1), "Market " + n, "123-45-678", "10:00 AM", "11:00 PM" });
    }
    return markets;
}

std::vector<MarketdataHistroy> bets_of(std::size_t count)
{
    std::vector<MarketdataHistroy> bets;
    for (std::size_t k = 0; k < count; ++k) {
        const std::string n = std::to_string(k % 1000);
        bets.push_back({ 1, "Sunrise Day", platform::Amount::of_rupees(20), static_cast<std::int32_t>(1 + k % 18),
            static_cast<std::int32_t>(k % 1000), n, static_cast<std::int32_t>(1 + k % 2), "22-12-2026 09:07 PM",
            platform::Amount::of_paise(k % 7 ? 0 : 9550) });
    }
    return bets;
}

// One figure at its two sizes.
struct Figure {
    const char* name;
    std::size_t sizes[2];
    std::vector<double> samples[2];
};

}

int main()
{
    test_support::TestApp client;
    client.http.set_default_for_all(test_support::ok("[]"));
    client.load("Lobby");
    client.frames(2);
    auto* market_list = client.app.screen().find<MarketGet>();
    auto* bet_history = client.app.screen().find<MyBirdsHistory>();
    Discard discard;
    std::ostream lines(&discard);
    driver::Output out(lines, [] { return 0.0; });
    driver::Secrets secrets(false);
    Frames frames(client);
    driver::Driver script(client.app, frames, out, secrets);
    const std::string container = market_list->MarketContainer->path();

    Figure rebuild { "market list rebuilt", { 20000, 80000 }, {} };
    Figure dump { "market list dumped", { 20000, 80000 }, {} };
    Figure look_up { "last market row looked up", { 20000, 80000 }, {} };
    Figure page { "bet history page rebuilt", { history::max_page_rows / 4, history::max_page_rows }, {} };
    std::vector<Marketdata> markets[2] = { markets_of(rebuild.sizes[0]), markets_of(rebuild.sizes[1]) };
    std::vector<MarketdataHistroy> bets[2] = { bets_of(page.sizes[0]), bets_of(page.sizes[1]) };

    for (int round = 0; round < rounds; ++round) {
        for (std::size_t s = 0; s < 2; ++s) {
            market_list->MarketShow(markets[s]);
            const std::string last_row = "dump " + container + "/#" + std::to_string(look_up.sizes[s] - 1);
            rebuild.samples[s].push_back(bench::seconds_of([&] { market_list->MarketShow(markets[s]); }));
            dump.samples[s].push_back(bench::seconds_of([&] { script.run_line("dump " + container); }));
            look_up.samples[s].push_back(bench::seconds_of([&] { script.run_line(last_row); }));
            bet_history->MarketShow(bets[s]);
            page.samples[s].push_back(bench::seconds_of([&] { bet_history->MarketShow(bets[s]); }));
        }
    }

    bool within = true;
    std::printf("long lists, a row at two sizes (budget: a row at most %.0fx dearer at the larger)\n", budget);
    for (const Figure* figure : { &rebuild, &dump, &look_up, &page }) {
        double per_row[2];
        std::printf(" %s\n", figure->name);
        for (std::size_t s = 0; s < 2; ++s) {
            const bench::Spread spread = bench::spread_of(figure->samples[s]);
            const double scale = 1e9 / static_cast<double>(figure->sizes[s]);
            per_row[s] = spread.median * scale;
            std::printf("  %6zu rows: min %9.1f  median %9.1f  max %9.1f ns a row (median %.4f s)\n", figure->sizes[s],
                spread.min * scale, spread.median * scale, spread.max * scale, spread.median);
        }
        const double ratio = per_row[1] / per_row[0];
        std::printf("  ratio a row %zu / %zu rows %.2f\n", figure->sizes[1], figure->sizes[0], ratio);
        within = within && ratio <= budget;
    }
    return within ? 0 : 1;
}
