// MarketGet: the market list of the lobby. Loads the markets from "market.php", builds the market rows and the
// chart rows, and keeps the raw reply for the game menu and the result chart to look a market up in.
#pragma once

#include "markets/Marketdata.h"
#include "platform/ui/Controller.h"

#include <optional>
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
    void update(double frame_seconds) override;

    // Loads the list again (the live balance refresh calls it).
    void CallPUI();
    void MarketShow(const std::vector<Marketdata>& data);
    void ChartShow(const std::vector<Marketdata>& data);

private:
    platform::Routine MarketLoad();
    // The countdowns: every row's time left and state, written again when the local second changes while the
    // list is on screen; a timer wakes the frame loop at each second only while a row still counts down.
    void refresh_countdowns(platform::LocalTime now);

    std::vector<Marketdata> m_rows;                  // the market of each row, in row order
    std::optional<platform::LocalTime> m_counted_at; // the local second the rows were last written for
    bool m_counting = false;                         // a row still counts down
    bool m_tick_waiting = false;
    double m_tick_due = 0;
};
