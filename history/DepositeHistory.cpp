// The deposit history.
#include "history/DepositeHistory.h"

// Turns a page of deposit records into rows. The paging base fetches the page and calls MarketShow
// only when the first record has status 1; otherwise it empties the same container itself.
MATKA_CONTROLLER(DepositeHistory);

void DepositeHistory::describe(platform::Describe<DepositeHistory>& d)
{
    describe_paging(d);
    d.field("DespositeConatiner", &DepositeHistory::DespositeConatiner);
    d.field("DespositeTemplate", &DepositeHistory::DespositeTemplate);
}

void DepositeHistory::MarketShow(const std::vector<Depositehistory>& data)
{
    history::remove_rows(screen(), *DespositeConatiner);
    for (const Depositehistory& record : history::page_rows("Deposit history", data)) {
        std::vector<platform::Node*> labels = history::add_row(screen(), *DespositeConatiner, *DespositeTemplate, 4);
        if (labels.empty())
            continue;
        const history::StatusText state = history::passyafall_text(record.passyafall);
        labels[0]->set_text(record.Type);
        labels[1]->set_text(record.Amount.text());
        labels[2]->set_text(state.text);
        labels[2]->color = state.color;
        labels[3]->set_text(record.Time);
    }
}
