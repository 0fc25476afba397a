// The bet history.
#include "history/MyBirdsHistory.h"

#include "markets/Catalogue.h"

// Fills the bet list from the page that the paging base has fetched and checked, one row per
// record. The game-type names are taken once at construction and looked up by number for each row.
MATKA_CONTROLLER(MyBirdsHistory);

MyBirdsHistory::MyBirdsHistory() : PannaName(markets::game_type_names()) { }

void MyBirdsHistory::describe(platform::Describe<MyBirdsHistory>& d)
{
    describe_paging(d);
    d.field("MyBirdConatiner", &MyBirdsHistory::MyBirdConatiner);
    d.field("MyBirdTemplate", &MyBirdsHistory::MyBirdTemplate);
}

void MyBirdsHistory::MarketShow(const std::vector<MarketdataHistroy>& data)
{
    static constexpr platform::Color lost_red { 1, 0, 0, 1 };
    static constexpr platform::Color won_green { 0, 1, 0, 1 };
    history::remove_rows(screen(), *MyBirdConatiner);
    for (const MarketdataHistroy& record : history::page_rows("Bet history", data)) {
        std::vector<platform::Node*> labels = history::add_row(screen(), *MyBirdConatiner, *MyBirdTemplate, 5);
        if (labels.empty())
            continue;
        labels[0]->set_text(record.numberstring);
        labels[1]->set_text(record.marketname + "  (" + history::draw_name(record.opneclose) + ")");
        labels[2]->set_text(record.time);
        labels[3]->set_text(history::game_type_name(PannaName, record.panna));
        if (record.winning == platform::Amount {}) {
            labels[4]->set_text("-" + record.amount.text());
            labels[4]->color = lost_red;
        } else {
            labels[4]->set_text("+" + record.winning.text());
            labels[4]->color = won_green;
        }
    }
}
