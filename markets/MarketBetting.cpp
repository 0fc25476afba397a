// The draw decision, the game menu's entries and the draw buttons.
#include "markets/MarketBetting.h"

#include "frame/BackButtonHandler.h"
#include "frame/LobbyHome.h"
#include "markets/Catalogue.h"
#include "markets/ManageBettingPanel.h"
#include "markets/MarketGet.h"
#include "markets/MarketTimes.h"
#include "numbers/WholeNumber.h"
#include "platform/app/Application.h"
#include "platform/app/ClassValues.h"
#include "platform/log/Log.h"
#include "platform/ui/ScreenHost.h"
#include "service/Decode.h"

#include <algorithm>

// Takes the player from a tapped market to a game type and a draw. OpenMaket finds the market in
// the list text kept by MarketGet, works out which draws remain and shows the menu; OpenBattPanle
// then opens the panel for the picked game type and selects a draw. MarketType carries the
// decision from the first step to the second, so OpenMaket has to run before OpenBattPanle. The
// chosen market and draw end in static fields that ManageBettingPanel reads when it sends a bet.
MATKA_CONTROLLER(MarketBetting);

static const platform::ClassValueRegistration SelectMarketl_value("SelectMarketl", MarketBetting::SelectMarketl);
static const platform::ClassValueRegistration ViewMarket_value("ViewMarket", MarketBetting::ViewMarket);

void MarketBetting::describe(platform::Describe<MarketBetting>& d)
{
    d.field("SelectMakretType", &MarketBetting::SelectMakretType);
    d.field("PannaConatiner", &MarketBetting::PannaConatiner);
    d.field("Marketname1", &MarketBetting::Marketname1);
    d.field("Marketname2", &MarketBetting::Marketname2);
    d.field("OpenButton", &MarketBetting::OpenButton);
    d.field("OpenButton1", &MarketBetting::OpenButton1);
    d.field("CloseButton", &MarketBetting::CloseButton);
    d.field("CloseButton1", &MarketBetting::CloseButton1);
    d.field("ColorImage", &MarketBetting::ColorImage);
    d.field("BgRemove", &MarketBetting::BgRemove);
    d.op("opneMarketBet", &MarketBetting::opneMarketBet);
    d.op("CloseMarketBet", &MarketBetting::CloseMarketBet);
}

void MarketBetting::OpenMaket(int idd, int /*enter*/)
{
    // Decoded again at each call, so ids and times come from the latest stored reply and not from
    // the rows on screen. Text that can't be decoded ends the call without a message.
    auto markets = service::decode_array<Marketdata>(MarketGet::MarketsData);
    if (!markets)
        return;
    // The market is the row with that id, wherever it stands in the list: a list whose ids are not its positions
    // would otherwise title the menu, decide the draw and send the bets for another market.
    // Ids start at 1, as the bets' "market" field counts them.
    auto found = std::find_if(markets->begin(), markets->end(), [idd](const Marketdata& m) { return m.id == idd; });
    if (idd < 1 || found == markets->end()) {
        platform::log::warning("No market with id " + std::to_string(idd) + " in the market list");
        return;
    }
    const Marketdata& market = *found;
    // Ids below 1 were turned away above, so this is never negative: id 1 gives 0.
    SelectMarketl = market.id - 1;
    platform::log::info("SelectMarketl" + std::to_string(SelectMarketl));
    Marketname1->set_text(market.marketname);
    Marketname2->set_text(market.marketname);
    const platform::LocalTime now = platform::Application::current().clock().local_now();
    switch (markets::draws_left(market.opentime, market.closetime, now)) {
    case markets::Draws::both:
        platform::log::info("market full open");
        show_menu();
        MarketType = 1;
        // Needed even though the menu was just shown: an earlier market with only its close draw
        // left may have hidden some entries, and this brings them back.
        OpenMarketShow();
        break;
    case markets::Draws::close_only:
        platform::log::info("Market half open");
        show_menu();
        OpenMarketHide();
        MarketType = 2;
        break;
    // The menu isn't opened here, and MarketType keeps the value of the market opened before.
    case markets::Draws::none:
        LobbyHome::ErrorView("Market Closed", 1);
        platform::log::info("Market Closed");
        break;
    }
}

// The menu opens over the lobby's panels, so the back key closes it rather than the client.
void MarketBetting::show_menu()
{
    SelectMakretType->set_active(true);
    if (auto* back = screen().find<BackButtonHandler>())
        back->opened_over(SelectMakretType);
}

void MarketBetting::OpenMarketShow()
{
    for (auto& child : PannaConatiner->children())
        child->set_active(true);
}

// Reads the game type from each entry's own text and hides those that close_draw_hides names. An
// entry with fewer than two shown labels, or whose second one isn't a whole number, is left as it
// is.
void MarketBetting::OpenMarketHide()
{
    for (auto& child : PannaConatiner->children()) {
        std::vector<platform::Node*> showing;
        // Hidden labels are dropped before counting, so the number is the second label that shows,
        // not the second in the tree.
        for (platform::Node* label : child->text_labels()) {
            if (label->shown())
                showing.push_back(label);
        }
        if (showing.size() < 2)
            continue;
        auto number = numbers::read_whole_number<std::int32_t>(showing[1]->text());
        if (!number)
            continue;
        platform::log::info(std::to_string(*number) + "tuev");
        if (markets::close_draw_hides(*number))
            child->set_active(false);
    }
}

void MarketBetting::OpenBattPanle(int valu)
{
    ViewMarket = valu;
    if (auto* panel = screen().find<ManageBettingPanel>())
        panel->getumber(valu);
    // With both draws left, the open buttons work and betting starts on the open draw. Otherwise
    // they are locked and the close draw is selected. Going through the two draw handlers keeps
    // openclose and the button colours in step.
    const bool both_draws = MarketType == 1;
    OpenButton->set_interactable(both_draws);
    OpenButton1->set_interactable(both_draws);
    if (both_draws)
        opneMarketBet();
    else
        CloseMarketBet();
}

void MarketBetting::opneMarketBet()
{
    ManageBettingPanel::openclose = 1;
    paint_draw_buttons(Draw::open);
}

void MarketBetting::CloseMarketBet()
{
    ManageBettingPanel::openclose = 2;
    paint_draw_buttons(Draw::close);
}

// The one text label a draw button carries.
static platform::Node* button_label(platform::Node& button)
{
    for (auto& child : button.children()) {
        if (child->kind() == platform::NodeKind::label || child->kind() == platform::NodeKind::label_plain)
            return child.get();
    }
    // Null is a valid answer: the painter then changes the background and skips the text colour.
    return nullptr;
}

// Repaints all four buttons each time, so the draw that was selected before loses its mark and
// both panels agree. With open selected, the open pair gets ColorImage and white text, the close
// pair BgRemove and black text.
void MarketBetting::paint_draw_buttons(Draw selected)
{
    const bool open_selected = selected == Draw::open;
    static constexpr platform::Color white { 1, 1, 1, 1 };
    static constexpr platform::Color black { 0, 0, 0, 1 };
    auto paint = [](platform::Node* button, const platform::PictureRef& background, platform::Color text) {
        button->set_picture(background);
        if (platform::Node* label = button_label(*button))
            label->color = text;
    };
    const platform::PictureRef& open_background = open_selected ? ColorImage : BgRemove;
    const platform::PictureRef& close_background = open_selected ? BgRemove : ColorImage;
    paint(OpenButton, open_background, open_selected ? white : black);
    paint(OpenButton1, open_background, open_selected ? white : black);
    paint(CloseButton, close_background, open_selected ? black : white);
    paint(CloseButton1, close_background, open_selected ? black : white);
}
