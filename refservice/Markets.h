// Markets, their daily draws and results, and the settlement of bets when a result is declared.
#pragma once

#include "refservice/Database.h"
#include "refservice/GameRules.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace refservice {

struct Market {
    std::int64_t id = 0;
    std::string name;
    int open_minute = 0;  // the open draw takes bets until this minute of the local day
    int close_minute = 0; // the close draw takes bets until this one
};

std::vector<Market> all_markets(Transaction& tx);
std::optional<Market> market_by_id(Transaction& tx, std::int64_t id);
// Ids stay 1, 2, 3 ... in the order markets were added: the client takes a market's id for its position.
std::int64_t add_market(Transaction& tx, const std::string& name, int open_minute, int close_minute);

rules::DrawResult result_of(Transaction& tx, std::int64_t market, const std::string& date);

// The latest result as the market list shows it: "123-68-459", "123-6*-***" after the open draw, "***-**-***"
// before any.
std::string latest_result_text(Transaction& tx, std::int64_t market);

// Does the draw still take bets at this second of the local day, given the day's results so far?
bool draw_takes_bets(const Market& market, const rules::DrawResult& today, int draw, int second_of_day);

struct Settlement {
    int bets = 0;
    int winners = 0;
    std::int64_t paid_paise = 0;
};

// Records the result of one draw of a market's day and settles every bet it decides, paying winnings into the
// winnings wallet. Refuses a draw already declared, and a close result before the open one.
Settlement declare_result(
    Transaction& tx, std::int64_t market, const std::string& date, int draw, int pana, std::int64_t now);

} // namespace refservice
