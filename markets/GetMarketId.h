// GetMarketId: the controller on list rows whose operations read the whole number shown in a row's label and
// hand it to the controller it belongs to.
#pragma once

#include "platform/ui/Controller.h"

class GetMarketId : public platform::Controller {
public:
    static void describe(platform::Describe<GetMarketId>& d);

    // A market row's open and close controls, handed the row's id label: open the market for that draw.
    void OpenMaketOpen(platform::Node* texts);
    void OpenMaketClose(platform::Node* texts);
    // A game-menu entry's control, handed the entry's game-type label: open that game type's betting panel.
    void PannanIdd(platform::Node* Texts);
    // A bet-list row's delete control, handed the row's position label: take that number out of digit entry's list.
    void FinalBettArray(platform::Node* Texts);
    // A market row's history control, handed the row's id label: open that market's unclear-wallet entries.
    void marketHistroy(platform::Node* texts);
    // A chart row's control, handed the row's id label: open that market's result chart.
    void CalendarIdd(platform::Node* texts);
};
