// UnclearHistroy: the popup listing the unclear-wallet entries of one market, from "UnclearHistroy.php".
#pragma once

#include "history/MarketdataResponse.h"
#include "platform/ui/Controller.h"

#include <cstdint>
#include <string>
#include <vector>

class UnclearHistroy : public platform::Controller {
public:
    platform::Node* PanelOn = nullptr;                 // the popup
    platform::Node* UnclearHistroyConatiner = nullptr; // the rows
    platform::Node* UnclearHistroyTemplate = nullptr;  // one row: amount, game type, draw, number
    platform::Node* SHowError = nullptr;               // the service's message when it has no entries
    platform::Node* UnclearMarketName = nullptr;       // the popup's title, the market's name; optional
    std::vector<std::string> PannaName;                // the ten names of this list, name n for game type n

    UnclearHistroy();
    static void describe(platform::Describe<UnclearHistroy>& d);

    // Opens the popup and loads the entries of market idd.
    void GetMarketId(int idd);
    void MarketShow(const std::vector<MarketdataHistroy>& data);
    void PopupHide();

private:
    platform::Routine MarketLoadHostroy(int idd);

    std::uint64_t m_requests = 0; // counts the markets asked for, so a reply knows whether its market still shows
};
