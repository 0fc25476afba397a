// The withdrawal history.
#include "history/Withdrawlarecords.h"

// Lists one page of withdrawal requests as rows, on top of the paging its base class provides.
// set_up writes the page text and starts the first load through GetMarketId. MarketShow replaces
// the rows in the container with those of the page it is given.
MATKA_CONTROLLER(Withdrawlarecords);

void Withdrawlarecords::describe(platform::Describe<Withdrawlarecords>& d)
{
    describe_paging(d);
    d.field("WithdrawlsConatiner", &Withdrawlarecords::WithdrawlsConatiner);
    d.field("WithdrawlsTemplate", &Withdrawlarecords::WithdrawlsTemplate);
}

void Withdrawlarecords::set_up()
{
    ShowPage->set_text(page_text());
    GetMarketId();
}

void Withdrawlarecords::MarketShow(const std::vector<Depositehistory>& data)
{
    history::remove_rows(screen(), *WithdrawlsConatiner);
    // page_rows returns a view into data, not a copy. Of 1200 records the first 1000 are shown and
    // a warning is logged.
    for (const Depositehistory& record : history::page_rows("Withdrawal history", data)) {
        std::vector<platform::Node*> labels = history::add_row(screen(), *WithdrawlsConatiner, *WithdrawlsTemplate, 6);
        if (labels.empty())
            continue;
        const history::StatusText state = history::passyafall_text(record.passyafall);
        labels[0]->set_text(record.Type);
        labels[1]->set_text(record.Amount.text());
        labels[2]->set_text(record.tax.text());
        labels[3]->set_text(record.paidamount.text());
        labels[4]->set_text(state.text);
        // Text and colour come from the same StatusText, so code 3 shows "Reject" in red.
        labels[4]->color = state.color;
        labels[5]->set_text(record.Time);
    }
}
