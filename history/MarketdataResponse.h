// MarketdataResponse: one page of placed bets ("mybirds.php"); its row record is also the row of the unclear
// history.
#pragma once

#include "history/Pagination.h"
#include "platform/json/Record.h"
#include "platform/money/Amount.h"

#include <cstdint>
#include <string>
#include <vector>

// One bet, or one unclear-wallet entry.
struct MarketdataHistroy {
    std::int32_t status = 0;    // 1 on the first record when there is data
    std::string marketname;     // market name
    platform::Amount amount;    // points staked
    std::int32_t panna = 0;     // game-type number, as bet placement sends it
    std::int32_t number = 0;    // the number bet on
    std::string numberstring;   // the number bet on, as text
    std::int32_t opneclose = 0; // 1 the open draw, anything else the close draw
    std::string time;           // when, shown as sent
    platform::Amount winning;   // amount won; 0 for a bet that has not won
};
MATKA_RECORD(MarketdataHistroy, status, marketname, amount, panna, number, numberstring, opneclose, time, winning)

struct MarketdataResponse {
    std::vector<::MarketdataHistroy> MarketdataHistroy;
    Pagination pagination;

    using Row = ::MarketdataHistroy;
    const std::vector<Row>& rows() const { return MarketdataHistroy; }
};
MATKA_RECORD(MarketdataResponse, MarketdataHistroy, pagination)
