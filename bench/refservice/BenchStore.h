// What the service benchmarks share: a fresh store with its clock and one market, and the spread of a figure.
#pragma once

#include "refservice/Context.h"
#include "refservice/Database.h"
#include "refservice/LocalTime.h"
#include "refservice/Markets.h"
#include "refservice/Schema.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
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
        refservice::create_schema(*database);
        const std::int64_t fixed = now;
        context = std::make_unique<refservice::Context>(
            refservice::Context { *database, settings, [fixed] { return fixed; } });
        database->write([](refservice::Transaction& tx) { refservice::add_market(tx, "Bench", 1438, 1439); });
    }

    const std::int64_t now = refservice::epoch_at(refservice::local_moment(std::time(nullptr)).date, 60);
    refservice::Settings settings;
    std::unique_ptr<refservice::Database> database;
    std::unique_ptr<refservice::Context> context;
};

struct Spread {
    double min = 0, median = 0, max = 0;
};

inline Spread spread_of(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return { values.front(), values[values.size() / 2], values.back() };
}

} // namespace refservice_bench
