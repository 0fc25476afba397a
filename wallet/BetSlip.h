// The bet slip: what a list of bets stakes and what the wallet keeps after it, by the rule of the wallet check
// (deposit plus winnings must cover the stake).
#pragma once

#include "platform/money/Amount.h"

#include <cstdint>
#include <string>

namespace wallet {

struct Slip {
    std::int64_t bets = 0;
    std::int64_t stake = 0;
    platform::Amount left;        // deposit plus winnings less the stake
    bool short_of_wallet = false; // the stake is more than deposit plus winnings
};

Slip slip_for(std::int64_t bets, std::int64_t stake);

// "2 bets · ₹30 · ₹70 left"; when the wallet falls short, what it lacks in red: "₹10 short".
std::string slip_text(const Slip& slip);

}
