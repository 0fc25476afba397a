// MarketGet: the market list of the lobby. Loads the markets from "market.php", builds the market rows and the
// chart rows, and keeps the raw reply for the game menu and the result chart to look a market up in.
#pragma once

#include "markets/Marketdata.h"
#include "platform/ui/Controller.h"

#include <string>
#include <vector>

class MarketGet : public platform::Controller {
public:
    platform::Node* MarketContainer = nullptr; // list of market rows
    platform::Node* MarketTemplate = nullptr;  // one market row: at least five text labels
    platform::Node* ChartContainer = nullptr;  // list of chart rows
    platform::Node* ChartTemplate = nullptr;   // one chart row: at least two text labels

    // The text of the last market reply with HTTP status 200; empty until the first.
    static inline std::string MarketsData;

    static void describe(platform::Describe<MarketGet>& d);
    void set_up() override;

    // Loads the list again (the live balance refresh calls it).
    void CallPUI();
    void MarketShow(const std::vector<Marketdata>& data);
    void ChartShow(const std::vector<Marketdata>& data);

private:
    platform::Routine MarketLoad();
};
