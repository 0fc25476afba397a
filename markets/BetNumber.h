// BetNumber and BetNumberList: the bets of one placement, as "betplace.php" takes them in "SelectBtn".
#pragma once

#include "platform/json/Record.h"

#include <cstdint>
#include <utility>
#include <vector>

struct BetNumber {
    std::int64_t value = 0; // the points put on the number
    std::int64_t index = 0; // the number bet on, as a whole number (the jodi 05 is 5, the pana 000 is 0)
};
MATKA_RECORD(BetNumber, value, index)

struct BetNumberList {
    std::vector<BetNumber> bets;

    explicit BetNumberList(std::vector<BetNumber> bets) : bets(std::move(bets)) { }
};
MATKA_RECORD(BetNumberList, bets)
