// The betting panels and bet placement.
#include "markets/ManageBettingPanel.h"

#include "frame/ActionReply.h"
#include "frame/LobbyHome.h"
#include "frame/PopupController.h"
#include "markets/GetNumber.h"
#include "markets/MarketBetting.h"
#include "markets/PlayLimits.h"
#include "numbers/WholeNumber.h"
#include "platform/app/ClassValues.h"
#include "platform/log/Log.h"
#include "platform/ui/ScreenHost.h"
#include "service/Extras.h"
#include "service/Service.h"
#include "service/walletdataApi.h"
#include "wallet/BalanceAge.h"
#include "wallet/BetSlip.h"
#include "wallet/Wallet.h"

#include <algorithm>

// Turns a chosen game type into a panel the player can bet on, and what was entered there into one
// bet request. getumber picks the number table and opens the grid or digit entry; Submit reads the
// grid's rows, BettingArrayTo reads digit entry's list, and both fill inputValuesWithIndex and
// betamount before BetApi sends them. The grid and Submit share activearray and meet by row
// position, so the table must keep its order while its rows are on screen. ANkNUmber, openclose
// and the selected market are read as the request is built, so they have to be set before.
MATKA_CONTROLLER(ManageBettingPanel);

std::vector<std::int32_t> ManageBettingPanel::singlepanna = markets::singlepanna_start();
std::vector<std::int32_t> ManageBettingPanel::doublepanna = markets::doublepanna_start();
std::vector<std::int32_t> ManageBettingPanel::triple = markets::triple_start();

static const platform::ClassValueRegistration ANkNUmber_value("ANkNUmber", ManageBettingPanel::ANkNUmber);
static const platform::ClassValueRegistration openclose_value("openclose", ManageBettingPanel::openclose);
// The registrations stand below the table definitions because statics in one file are initialised
// from top to bottom: the vectors exist before a registration is handed one.
static const platform::ClassValueRegistration singlepanna_value(
    "singlepanna", ManageBettingPanel::singlepanna, markets::singlepanna_start);
static const platform::ClassValueRegistration doublepanna_value(
    "doublepanna", ManageBettingPanel::doublepanna, markets::doublepanna_start);
static const platform::ClassValueRegistration triple_value("triple", ManageBettingPanel::triple, markets::triple_start);

ManageBettingPanel::ManageBettingPanel()
    : singledigit(markets::singledigit_start()), pannafamily(markets::pannafamily_start()),
      redjodi(markets::redjodi_start())
{ }

void ManageBettingPanel::describe(platform::Describe<ManageBettingPanel>& d)
{
    d.field("BettingNumberPanel", &ManageBettingPanel::BettingNumberPanel);
    d.field("BettingAnkPanel", &ManageBettingPanel::BettingAnkPanel);
    d.field("OddEvenPanel", &ManageBettingPanel::OddEvenPanel);
    d.field("SamgamPanel", &ManageBettingPanel::SamgamPanel);
    d.field("BetInputcontainer", &ManageBettingPanel::BetInputcontainer);
    d.field("BetInputTemplate", &ManageBettingPanel::BetInputTemplate);
    d.field("EnterAnk", &ManageBettingPanel::EnterAnk);
    d.field("EnterPanan", &ManageBettingPanel::EnterPanan);
    // The one node marked optional, so each use of BetSlip tests it for null first; the other
    // nodes are used without a test.
    d.field("BetSlip", &ManageBettingPanel::BetSlip, platform::Need::optional);
    d.op("getumber", &ManageBettingPanel::getumber);
    d.op("Submit", &ManageBettingPanel::Submit);
    d.op("BettingArrayTo", &ManageBettingPanel::BettingArrayTo);
    d.op("opencloseValue", &ManageBettingPanel::opencloseValue);
}

void ManageBettingPanel::loaded()
{
    // Assigning into the existing vector keeps its address, so an activearray that points at jodi
    // stays valid and sees the new contents.
    jodi = markets::jodi_loaded();
    EnterAnk->set_text("");
    EnterPanan->set_text("Enter Digit");
    if (BetSlip)
        BetSlip->set_active(service::extras.bet_slip);
}

// Returns the address of the live table, not a copy, so a sort through the pointer changes the
// member itself. Table::kept falls out of the switch and gives back the current activearray, which
// is null until a game type has set one.
std::vector<std::int32_t>* ManageBettingPanel::table_of(markets::Table table)
{
    using markets::Table;
    switch (table) {
    case Table::singledigit:
        return &singledigit;
    case Table::jodi:
        return &jodi;
    case Table::singlepanna:
        return &singlepanna;
    case Table::doublepanna:
        return &doublepanna;
    case Table::triple:
        return &triple;
    case Table::pannafamily:
        return &pannafamily;
    case Table::redjodi:
        return &redjodi;
    case Table::kept:
        break;
    }
    return activearray;
}

// Both extra parts are hidden and the prompts reset first, so nothing of the previous game type
// remains when the new one needs neither. A value that find_game_type doesn't know opens no panel
// and leaves ANkNUmber and activearray as they were, though zeronumber is back at 1 and digit
// entry is still reset.
void ManageBettingPanel::getumber(int value)
{
    platform::log::info("panna number" + std::to_string(value));
    OddEvenPanel->set_active(false);
    SamgamPanel->set_active(false);
    EnterAnk->set_text("");
    EnterPanan->set_text("Enter Digit");
    zeronumber = 1;
    if (const markets::GameType* type = markets::find_game_type(value)) {
        ANkNUmber = value;
        // Set before MarketShow starts, because the grid formats its numbers with it: with 2 the
        // entry 5 is drawn with two digits, with 1 as it is.
        zeronumber = type->zeronumber;
        activearray = table_of(type->table);
        if (type->panel == markets::Panel::number_grid)
            start(MarketShow(activearray));
        if (type->extra == markets::ExtraPart::toggles)
            show_toggles(value);
        if (type->extra == markets::ExtraPart::sangam) {
            const markets::Prompts prompts = markets::prompts_for(value);
            EnterAnk->set_text(std::string(prompts.EnterAnk));
            EnterPanan->set_text(std::string(prompts.EnterPanan));
            SamgamPanel->set_active(true);
        }
        platform::Node* panel = type->panel == markets::Panel::number_grid ? BettingNumberPanel : BettingAnkPanel;
        if (auto* popup = screen().find<PopupController>())
            popup->ModelOpenLobby(panel);
        else
            platform::log::warning("No PopupController on this screen to open the betting panel");
    }
    if (auto* entry = screen().find<GetNumber>())
        entry->OpenPannaReset();
    else
        platform::log::warning("No GetNumber on this screen to reset");
}

// The toggles sit in digit entry; each says which half of the digits it chooses for this game type.
void ManageBettingPanel::show_toggles(int value)
{
    OddEvenPanel->set_active(true);
    auto* entry = screen().find<GetNumber>();
    if (!entry)
        return;
    const markets::ToggleTexts texts = markets::toggles_for(value);
    // Writes to the first label directly under the toggle and stops; a toggle without one stays
    // unchanged.
    auto name = [](platform::Node* toggle, std::string_view text) {
        for (auto& child : toggle->children()) {
            if (child->kind() == platform::NodeKind::label || child->kind() == platform::NodeKind::label_plain) {
                child->set_text(std::string(text));
                return;
            }
        }
    };
    name(entry->toggle1, texts.toggle1);
    name(entry->toggle2, texts.toggle2);
}

// The amount fields of the grid, in row order.
static void collect_inputs(platform::Node& row, std::vector<platform::Node*>& inputs)
{
    // Position k in the result is row k only while each row holds a single input, which Submit
    // counts on.
    row.for_each([&](platform::Node& node) {
        if (node.kind() == platform::NodeKind::input)
            inputs.push_back(&node);
    });
}

platform::Routine ManageBettingPanel::MarketShow(std::vector<std::int32_t>* data)
{
    // Sorted before the rows are made, so row k shows element k, which is how Submit finds the
    // number again. A table of 300, 120, 250 gives rows 120, 250, 300, and an amount in the second
    // row goes on 250.
    std::sort(data->begin(), data->end());
    // The subscriptions to the old fields are dropped before those fields are removed.
    m_slip_updates.clear();
    screen().remove_children(*BetInputcontainer);
    for (std::int32_t entry : *data) {
        platform::Node& row = screen().add_row(*BetInputcontainer, *BetInputTemplate);
        std::vector<platform::Node*> labels = row.text_labels();
        if (!labels.empty())
            labels[0]->set_text(markets::grid_number_text(entry, zeronumber));
        std::vector<platform::Node*> amount;
        collect_inputs(row, amount);
        // The callback holds no row or index: it reads the whole grid again, so it can't point at
        // a row that is gone.
        if (BetSlip && !amount.empty())
            m_slip_updates.push_back(amount.front()->on_text_changed.add([this](const std::string&) { show_slip(); }));
    }
    // Without this call the slip would keep the previous grid's figures until an amount is typed.
    show_slip();
    co_await platform::next_frame();
}

// The slip counts the rows as Submit takes them: a whole amount above 0 is a bet.
void ManageBettingPanel::show_slip()
{
    if (!BetSlip || !service::extras.bet_slip)
        return;
    std::vector<platform::Node*> fields;
    collect_inputs(*BetInputcontainer, fields);
    // Both sums are 64-bit although one amount fits in 32: two rows of 2,000,000,000 make
    // 4,000,000,000. Fields reading 10, -5 and 20 give 2 bets and a stake of 30.
    std::int64_t bets = 0;
    std::int64_t stake = 0;
    for (platform::Node* field : fields) {
        auto amount = numbers::read_whole_number<std::int32_t>(field->text());
        if (amount && *amount > 0) {
            ++bets;
            stake += *amount;
        }
    }
    BetSlip->set_text(wallet::slip_text(wallet::slip_for(bets, stake)));
}

void ManageBettingPanel::Submit()
{
    // Leaves before betamount and the bet list are cleared, so a tap during a request changes
    // neither.
    if (m_placing.waiting())
        return;
    betamount = 0;
    inputValuesWithIndex.clear();
    std::vector<platform::Node*> fields;
    collect_inputs(*BetInputcontainer, fields);
    // Rows are matched to the table by position; a grid with more rows than the table holds was built from
    // another table, and its amounts would go to numbers the player never saw.
    const std::size_t table_size = activearray ? activearray->size() : 0;
    if (fields.size() > table_size) {
        platform::log::warning("The number grid has " + std::to_string(fields.size()) + " rows but its table only "
            + std::to_string(table_size) + "; nothing is placed");
        return;
    }
    // k stays inside the table after the size check. With no active table the size was 0, so there
    // are no rows left to loop over and the null pointer isn't touched.
    for (std::size_t k = 0; k < fields.size(); ++k) {
        auto amount = numbers::read_whole_number<std::int32_t>(fields[k]->text());
        // A negative amount would take points back from the service: skipped like an empty row.
        if (!amount || *amount <= 0)
            continue;
        betamount += *amount;
        // The amount comes first, then the number. With a table of 1, 2, 3 and the amounts 10,
        // none, 5 the list becomes (10, 1) and (5, 3), and betamount is 15.
        inputValuesWithIndex.push_back(BetNumber { *amount, (*activearray)[k] });
    }
    betdata();
}

// The first check that fails shows its message and ends the submit. With a balance of 100, a stake
// of 150 stops at the wallet check, while an empty grid passes that check with 0 and stops at the
// next one, so Submit doesn't send an empty list.
void ManageBettingPanel::betdata()
{
    const platform::Amount total = Wallet::GetTotalWallet();
    if (total < platform::Amount::of_rupees(betamount)) {
        LobbyHome::ErrorView("user wallet not enough", 3);
        return;
    }
    if (betamount == 0) {
        LobbyHome::ErrorView("Please Enter Amount", 3);
        return;
    }
    if (auto refusal = PlayLimits::refusal(betamount)) {
        LobbyHome::ErrorView(*refusal, 3);
        return;
    }
    platform::log::info(total.text());
    start(BetApi());
}

void ManageBettingPanel::BettingArrayTo()
{
    if (m_placing.waiting())
        return;
    inputValuesWithIndex.clear();
    for (const std::string& number : GetNumber::FinalBettArray) {
        auto index = numbers::read_whole_number<std::int64_t>(number);
        // One unreadable number stops the whole list, so the player never places fewer numbers
        // than the list shows. Entries added before it stay in inputValuesWithIndex until the next
        // submit clears them.
        if (!index) {
            platform::log::warning("Bet number \"" + number + "\" is not a whole number; nothing is placed");
            return;
        }
        inputValuesWithIndex.push_back(BetNumber { GetNumber::pointBet, *index });
    }
    // A list whose every row was deleted would send an empty bet and show the service's "placed" sentence.
    if (inputValuesWithIndex.empty()) {
        LobbyHome::ErrorView("No bets to place", 3);
        return;
    }
    // The whole stake must be covered, not the points of one number.
    const std::int64_t stake = static_cast<std::int64_t>(GetNumber::FinalBettArray.size()) * GetNumber::pointBet;
    // Each number carries the same points, so three numbers at 10 points need a balance of 30.
    if (Wallet::GetTotalWallet() < platform::Amount::of_rupees(stake)) {
        LobbyHome::ErrorView("User wallet not enough", 3);
        return;
    }
    // Points below 0 never make a bet: they are refused like no points at all.
    if (GetNumber::pointBet <= 0) {
        LobbyHome::ErrorView("user wallet not enough", 3);
        return;
    }
    if (auto refusal = PlayLimits::refusal(stake)) {
        LobbyHome::ErrorView(*refusal, 3);
        return;
    }
    // Set only after the refusals, and needed by BetApi, which takes its stake from here and
    // doesn't add up the list.
    betamount = stake;
    start(BetApi());
}

platform::Routine ManageBettingPanel::BetApi()
{
    // Kept in a local so that it lasts until the routine ends, whichever co_return is taken; until
    // then both submits see waiting() and leave.
    auto busy = m_placing.hold(*this);
    const std::int64_t stake = betamount; // what this request sends, and counts once it is accepted
    platform::log::info(std::to_string(MarketBetting::SelectMarketl) + " market");
    // Written out as text before the wait, so a later change to inputValuesWithIndex can't alter
    // what is sent.
    const std::string bets = platform::json::write(BetNumberList(inputValuesWithIndex));
    // SelectMarketl holds the market id minus 1, so the 1 is added back: market 7 is kept as 6 and
    // sent as 7.
    auto request = service::post_once("betplace.php",
        {
            { "verToken", service::stored_token() },
            { "SelectBtn", bets },
            { "market", std::to_string(MarketBetting::SelectMarketl + 1) },
            { "amount", std::to_string(stake) },
            { "panna", std::to_string(ANkNUmber) },
            { "opneclose", std::to_string(openclose) },
        },
        m_bet);
    platform::log::info("arrayFromList BetNumber[]");
    auto reply = co_await request;
    auto record = action_record<walletdataApi>(reply, m_bet, "");
    if (!record)
        co_return;
    // Any status but 1 is a refusal: the service's message is shown, and the grid, the balances
    // and the play limits stay untouched.
    if (record->status != 1) {
        LobbyHome::ErrorView(record->message, 3);
        co_return;
    }
    // Fresh rows replace those whose amounts were just bet. This also runs after a digit entry
    // bet, with whatever table is active once the reply is in.
    if (activearray)
        start(MarketShow(activearray));
    if (auto* entry = screen().find<GetNumber>())
        entry->EnterDigitActive->set_active(false);
    // The balances are taken from the reply, not worked out by subtracting the stake here, and are
    // in place before the slip and the lobby are redrawn.
    Wallet::depositWallet = record->wallet;
    Wallet::winWallet = record->WinAmount;
    Wallet::UnclearWallet = record->UnclearWallet;
    // The grid was rebuilt before the balances came in: its slip is drawn again from the new ones.
    show_slip();
    PlayLimits::accepted(screen(), stake);
    LobbyHome::ErrorView(record->message, 3);
    wallet::balances_confirmed();
    if (LobbyHome::Instance)
        LobbyHome::Instance->UserDataUpdateView();
}

// Changes the draw the next bet is sent with but doesn't repaint the draw buttons; the draw
// handlers in MarketBetting do both.
void ManageBettingPanel::opencloseValue(int value)
{
    openclose = value;
}
