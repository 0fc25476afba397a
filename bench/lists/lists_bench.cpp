// What a long list costs a row, at 20k and at 80k rows of the lobby's market list (rows with a controller each):
//   - rebuilding the list: its rows removed and built again from the same markets;
//   - the driver's `dump` of the list;
//   - the driver's look-up of the last row by its path (`dump` of that row alone).
// Work linear in the rows costs the same a row at both sizes; work that grows with their square costs four times
// as much a row at 80k. The sizes take turns round by round, and the list is brought to the size of the round
// before anything is timed. min, median and max are printed; the ratio is of the medians a row, 80k over 20k.
// Exits non-zero when a ratio exceeds 5.
#include "driver/Driver.h"
#include "markets/MarketGet.h"
#include "tests/support/TestApp.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

constexpr int rounds = 5;
constexpr double budget = 5;
constexpr std::size_t sizes[] = { 20000, 80000 };

struct Spread {
    double min, median, max;
};

Spread spread_of(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return { samples.front(), samples[samples.size() / 2], samples.back() };
}

double seconds_of(const std::function<void()>& work)
{
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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

}

int main()
{
    test_support::TestApp client;
    client.http.set_default_for_all(test_support::ok("[]"));
    client.load("Lobby");
    client.frames(2);
    auto* list = client.app.screen().find<MarketGet>();
    Discard discard;
    std::ostream lines(&discard);
    driver::Output out(lines, [] { return 0.0; });
    driver::Secrets secrets(false);
    Frames frames(client);
    driver::Driver script(client.app, frames, out, secrets);
    const std::string container = list->MarketContainer->path();

    struct Figure {
        const char* name;
        std::vector<double> samples[std::size(sizes)];
    };
    Figure figures[] = { { "rebuild", {} }, { "dump", {} }, { "look-up of the last row", {} } };
    std::vector<Marketdata> markets[std::size(sizes)];
    for (std::size_t s = 0; s < std::size(sizes); ++s)
        markets[s] = markets_of(sizes[s]);

    for (int round = 0; round < rounds; ++round) {
        for (std::size_t s = 0; s < std::size(sizes); ++s) {
            list->MarketShow(markets[s]);
            const std::string last_row = "dump " + container + "/#" + std::to_string(sizes[s] - 1);
            figures[0].samples[s].push_back(seconds_of([&] { list->MarketShow(markets[s]); }));
            figures[1].samples[s].push_back(seconds_of([&] { script.run_line("dump " + container); }));
            figures[2].samples[s].push_back(seconds_of([&] { script.run_line(last_row); }));
        }
    }

    bool within = true;
    std::printf("a list of market rows at %zu and %zu rows (budget: a row at most %.0fx dearer at the larger)\n",
        sizes[0], sizes[1], budget);
    for (const Figure& figure : figures) {
        double per_row[std::size(sizes)];
        std::printf(" %s\n", figure.name);
        for (std::size_t s = 0; s < std::size(sizes); ++s) {
            const Spread spread = spread_of(figure.samples[s]);
            const double scale = 1e9 / static_cast<double>(sizes[s]);
            per_row[s] = spread.median * scale;
            std::printf("  %6zu rows: min %9.1f  median %9.1f  max %9.1f ns a row (median %.3f s)\n", sizes[s],
                spread.min * scale, spread.median * scale, spread.max * scale, spread.median);
        }
        const double ratio = per_row[1] / per_row[0];
        std::printf("  ratio a row %zuk / %zuk %.2f\n", sizes[1] / 1000, sizes[0] / 1000, ratio);
        within = within && ratio <= budget;
    }
    return within ? 0 : 1;
}
