// ManageBettingPanel: the betting panels of the lobby. Choosing a game type opens its panel (the number grid or
// digit entry) with its table; submitting turns the grid's amounts, or digit entry's list, into bets, checks
// them against the wallet and places them with "betplace.php" in one request.
#pragma once

#include "markets/BetNumber.h"
#include "markets/Catalogue.h"
#include "platform/ui/BusyControls.h"
#include "platform/ui/Controller.h"
#include "service/ActionKey.h"

#include <cstdint>
#include <vector>

class ManageBettingPanel : public platform::Controller {
public:
    // The choice of the player, for the whole run: the game type chosen last (0 until one is) and the draw the
    // bets go to (1 open, 2 close; 0 until a market is opened).
    static inline std::int32_t ANkNUmber = 0;
    static inline std::int32_t openclose = 0;
    // The pana tables every panel and the generators share; the grid sorts them in place when it shows them.
    static std::vector<std::int32_t> singlepanna;
    static std::vector<std::int32_t> doublepanna;
    static std::vector<std::int32_t> triple;

    // The tables each panel holds itself.
    std::vector<std::int32_t> singledigit;
    std::vector<std::int32_t> jodi = std::vector<std::int32_t>(100); // filled when the panel is loaded
    std::vector<std::int32_t> pannafamily;
    std::vector<std::int32_t> redjodi;

    platform::Node* BettingNumberPanel = nullptr; // the number grid
    platform::Node* BettingAnkPanel = nullptr;    // digit entry
    platform::Node* OddEvenPanel = nullptr;       // extra part of digit entry for game types 14 and 15
    platform::Node* SamgamPanel = nullptr;        // extra part of digit entry for game types 16 to 18
    platform::Node* BetInputcontainer = nullptr;  // the grid rows
    platform::Node* BetInputTemplate = nullptr;   // one grid row: the number (label 0) and an amount field
    platform::Node* EnterAnk = nullptr;           // the two prompts of digit entry
    platform::Node* EnterPanan = nullptr;
    platform::Node* BetSlip = nullptr; // the grid's slip: bets, stake and the wallet left after it
    // Total points of the list being placed: the exact whole sum of its bets, which a float would round.
    std::int64_t betamount = 0;
    std::vector<std::int32_t>* activearray = nullptr; // the table the panel works with; none at first
    std::vector<BetNumber> inputValuesWithIndex;      // the bets being placed
    std::int32_t zeronumber = 1;                      // grid numbers: 2 two digits, 3 three digits, else plain

    ManageBettingPanel();
    static void describe(platform::Describe<ManageBettingPanel>& d);
    void loaded() override;

    void getumber(int value);
    void Submit();
    void betdata();
    void BettingArrayTo();
    void opencloseValue(int value);

private:
    platform::Routine MarketShow(std::vector<std::int32_t>* data);
    platform::Routine BetApi();
    std::vector<std::int32_t>* table_of(markets::Table table);
    void show_toggles(int value);
    void show_slip();

    // Both submits, while a bet waits for its reply: a second tap would take the stake twice.
    platform::BusyControls m_placing { "ManageBettingPanel.Submit", "ManageBettingPanel.BettingArrayTo" };
    // The bet list being placed: trying the same list again after no answer came is the same bet.
    service::ActionKey m_bet;
    // The grid rows' amount fields redraw the slip as the player types.
    std::vector<platform::Subscription> m_slip_updates;
};
