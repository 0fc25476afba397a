// Withdrawlarecords: the paged list of the player's withdrawal requests, from "withdrawlhis.php"; it loads its
// first page as soon as the lobby is set up.
#pragma once

#include "history/DepositeResponse.h"
#include "history/PagedHistory.h"

class Withdrawlarecords : public PagedHistory<DepositeResponse> {
public:
    platform::Node* WithdrawlsConatiner = nullptr; // the rows
    platform::Node* WithdrawlsTemplate = nullptr;  // one row: type, amount, tax, paid, state, time

    static void describe(platform::Describe<Withdrawlarecords>& d);
    void set_up() override;
    void MarketShow(const std::vector<Depositehistory>& data) override;

private:
    const char* endpoint() const override { return "withdrawlhis.php"; }
    platform::Node& container() const override { return *WithdrawlsConatiner; }
};
