// MyBirdsHistory: the paged list of the player's bets, from "mybirds.php", with what each bet won or cost.
#pragma once

#include "history/MarketdataResponse.h"
#include "history/PagedHistory.h"

#include <string>
#include <vector>

class MyBirdsHistory : public PagedHistory<MarketdataResponse> {
public:
    platform::Node* MyBirdConatiner = nullptr; // the rows
    platform::Node* MyBirdTemplate = nullptr;  // one row: number, market and draw, time, game type, result
    std::vector<std::string> PannaName;        // the 18 game-type names, name n for game type n

    MyBirdsHistory();
    static void describe(platform::Describe<MyBirdsHistory>& d);
    void MarketShow(const std::vector<MarketdataHistroy>& data) override;

private:
    const char* endpoint() const override { return "mybirds.php"; }
    platform::Node& container() const override { return *MyBirdConatiner; }
};
