// DepositeHistory: the paged list of the player's deposit requests, from "depostiehis.php".
#pragma once

#include "history/DepositeResponse.h"
#include "history/PagedHistory.h"

class DepositeHistory : public PagedHistory<DepositeResponse> {
public:
    platform::Node* DespositeConatiner = nullptr; // the rows
    platform::Node* DespositeTemplate = nullptr;  // one row: type, amount, state, time

    static void describe(platform::Describe<DepositeHistory>& d);
    void MarketShow(const std::vector<Depositehistory>& data) override;

private:
    const char* endpoint() const override { return "depostiehis.php"; }
    platform::Node& container() const override { return *DespositeConatiner; }
};
