// MarketBetting: opening a market from its row. Decides from the market's open and close times which draws are
// still to come, shows the game menu with the game types that draw offers, and marks the draw the bets go to on
// the draw buttons.
#pragma once

#include "platform/ui/Controller.h"

#include <cstdint>

class MarketBetting : public platform::Controller {
public:
    // The market opened last, as its id - 1 (bets send it + 1), and the game type picked last.
    static inline std::int32_t SelectMarketl = 0;
    static inline std::int32_t ViewMarket = 0;

    std::int32_t MarketType = 0;                // 1 both draws still to come, 2 only the close draw left
    platform::Node* SelectMakretType = nullptr; // the game menu
    platform::Node* PannaConatiner = nullptr;   // the menu's entries, the container PannaGetAPi fills
    platform::Node* Marketname1 = nullptr;      // both show the name of the market opened last
    platform::Node* Marketname2 = nullptr;
    platform::Node* OpenButton = nullptr; // the draw buttons of the two betting panels
    platform::Node* OpenButton1 = nullptr;
    platform::Node* CloseButton = nullptr;
    platform::Node* CloseButton1 = nullptr;
    platform::PictureRef ColorImage; // background of the buttons of the selected draw
    platform::PictureRef BgRemove;   // background of the buttons of the other draw

    static void describe(platform::Describe<MarketBetting>& d);

    void OpenMaket(int idd, int enter);
    void OpenMarketShow();
    void OpenMarketHide();
    void OpenBattPanle(int valu);
    void opneMarketBet();
    void CloseMarketBet();

private:
    void show_menu();
    enum class Draw { open, close };
    // Paints the buttons of the selected draw as selected, the others as not.
    void paint_draw_buttons(Draw selected);
};
