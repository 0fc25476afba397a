// Marketdata: one market as "market.php" lists it.
#pragma once

#include "platform/json/Record.h"

#include <cstdint>
#include <string>

struct Marketdata {
    std::int32_t id = 0;    // the market's number; the game menu and the bets find the market by it
    std::string marketname; // display name
    std::string result;     // latest result, shown as sent
    std::string opentime;   // the open draw is offered until then
    std::string closetime;  // the close draw is offered until then; the row's state depends on it
};
MATKA_RECORD(Marketdata, id, marketname, result, opentime, closetime)
