// DepositeResponse: one page of deposit requests ("depostiehis.php") or of withdrawal requests ("withdrawlhis.php").
#pragma once

#include "history/Pagination.h"
#include "platform/json/Record.h"
#include "platform/money/Amount.h"

#include <cstdint>
#include <string>
#include <vector>

// One deposit or withdrawal request.
struct Depositehistory {
    std::int32_t status = 0;     // 1 on the first record when the page holds data
    platform::Amount Amount;     // amount requested
    std::string Type;            // kind of the request, shown as sent
    std::int32_t passyafall = 0; // state: 0 pending, 1 success, 3 rejected, anything else unknown
    std::string Time;            // when, shown as sent
    platform::Amount tax;        // tax on the request; withdrawal rows only
    platform::Amount paidamount; // amount paid; withdrawal rows only
    std::string message;         // not shown
};
MATKA_RECORD(Depositehistory, status, Amount, Type, passyafall, Time, tax, paidamount, message)

struct DepositeResponse {
    std::vector<::Depositehistory> Depositehistory;
    Pagination pagination;

    using Row = ::Depositehistory;
    const std::vector<Row>& rows() const { return Depositehistory; }
};
MATKA_RECORD(DepositeResponse, Depositehistory, pagination)
