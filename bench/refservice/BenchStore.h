// What the service benchmarks share: a fresh store with its clock and one market, and the spread of a figure.
#pragma once

#include "refservice/Accounts.h"
#include "refservice/Context.h"
#include "refservice/Database.h"
#include "refservice/LocalTime.h"
#include "refservice/Markets.h"
#include "refservice/Payments.h"
#include "refservice/Schema.h"

#include <httplib.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace refservice_bench {

// The schema, the market 1 "Bench" whose close draw takes bets all day, and a clock fixed at 01:00 today.
struct BenchStore {
    explicit BenchStore(const std::filesystem::path& dir)
    {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        settings.data_dir = dir;
        database = std::make_unique<refservice::Database>(dir / "service.db");
        prepare();
    }

    // The same on an empty store the caller opened (a PostgreSQL database).
    explicit BenchStore(std::unique_ptr<refservice::Database> store) : database(std::move(store)) { prepare(); }

    const std::int64_t now = refservice::epoch_at(refservice::local_moment(std::time(nullptr)).date, 60);
    refservice::Settings settings;
    std::unique_ptr<refservice::Database> database;
    std::unique_ptr<refservice::Context> context;

private:
    void prepare()
    {
        refservice::create_schema(*database);
        const std::int64_t fixed = now;
        context = std::make_unique<refservice::Context>(
            refservice::Context { *database, settings, [fixed] { return fixed; } });
        database->write([](refservice::Transaction& tx) { refservice::add_market(tx, "Bench", 1438, 1439); });
    }
};

// A bet list of `numbers` Single Ank bets of one point each on the close draw of market 1, in the form the client
// sends.
inline std::string bet_form(const std::string& token, int numbers)
{
    std::string list = R"({"bets":[)";
    for (int n = 0; n < numbers; ++n)
        list += (n ? "," : "") + std::string(R"({"value":1,"index":)") + std::to_string(n) + "}";
    list += "]}";
    return "verToken=" + token + "&SelectBtn=" + httplib::detail::encode_query_param(list)
        + "&market=1&amount=" + std::to_string(numbers) + "&panna=1&opneclose=2";
}

// Signs up `players` players with far more money than any benchmark stakes, and returns each one's bet form.
inline std::vector<std::string> funded_bet_forms(BenchStore& store, int players, int numbers)
{
    std::vector<std::string> forms;
    store.database->write([&](refservice::Transaction& tx) {
        for (int c = 0; c < players; ++c) {
            const auto account
                = refservice::create_account(tx, "90000009" + std::to_string(10 + c), "Bench", "", "", store.now);
            tx.exec("INSERT INTO deposits(account_id, amount_paise, method, reference, state, created_at) "
                    "VALUES(?, ?, 'UPI', ?, 0, ?)",
                account, std::int64_t { 1'000'000'000 }, "BENCH" + std::to_string(c), store.now);
            refservice::approve_deposit(tx, tx.last_insert_id(), store.now);
            forms.push_back(bet_form(refservice::open_session(tx, store.settings, account, store.now), numbers));
        }
    });
    return forms;
}

struct Spread {
    double min = 0, median = 0, max = 0;
};

inline Spread spread_of(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return { values.front(), values[values.size() / 2], values.back() };
}

} // namespace refservice_bench
