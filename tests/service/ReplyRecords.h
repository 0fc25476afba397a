// Every record type that a reply is decoded into, in one list: the decode fuzzer tries each of them on every
// input. A new reply record is added here (its header included above the list).
#pragma once

#include "history/CalendarData1.h"
#include "history/DepositeResponse.h"
#include "history/MarketdataResponse.h"
#include "markets/Marketdata.h"
#include "markets/PananData.h"
#include "service/AllResonseData.h"
#include "service/ChangePassResponse.h"
#include "service/walletdataApi.h"
#include "signin/Login.h"
#include "wallet/EditNotice.h"

#include <tuple>

namespace service_test {

using ReplyRecords = std::tuple<ChangePassResponse, AllResonseData, Login::ResponseData, walletdataApi, Marketdata,
    PananData, DepositeResponse, MarketdataResponse, MarketdataHistroy, CalendarData1, EditNotice>;

}
