// Every endpoint answers in the shape the client decodes: the keys its records read, with their JSON types,
// on success and on refusal.
#include "tests/refservice/ServiceFixture.h"

namespace refservice_test {
namespace {

using ReplyShapes = OnBothStores;
INSTANTIATE_TEST_SUITE_P(BothStores, ReplyShapes, both_stores, store_name);

TEST_P(ReplyShapes, EverySuccessfulReplyCarriesTheClientsKeys)
{
    Service service;
    service.add_market("Kalyan", "15:00", "17:00");
    refservice::operator_commands::add_upi(service.context(), "pay.matka@upi", "Matka");

    const Json registered = service.first(
        "registerpass.php", { { "mobile", "9000000011" }, { "password", "secret1" }, { "promocode", "" } });
    expect_shape(registered, profile_shape, "registerpass");
    const std::string token = registered["vertoken"];
    expect_shape(service.first("validatetoken.php", { { "token", token } }), profile_shape, "validatetoken");
    expect_shape(service.first("loginpass.php", { { "tokenver", "9000000011" }, { "password", "secret1" } }),
        profile_shape, "loginpass");
    expect_shape(service.first("register.php",
                     { { "usermobile", "9000000012" }, { "promocode", "" }, { "password", "secret1" } }),
        response_data_shape, "register");
    expect_shape(
        service.first("forgetmobile.php", { { "Forgetmobile", "9000000011" } }), response_data_shape, "forgetmobile");
    const Reply guest = service.get("/api/playasguestlogin.php");
    ASSERT_TRUE(guest.json.is_array());
    expect_shape(guest.json[0], profile_shape, "playasguestlogin");
    expect_shape(service.wallet(token), wallet_shape, "livewalletdata");
    expect_shape(service.first("livewallet.php", { { "verToken", token } }), profile_shape, "livewallet");

    const Reply markets = service.post("market.php", {});
    ASSERT_TRUE(markets.json.is_array() && markets.json.size() == 1) << markets.body;
    expect_shape(markets.json[0], market_shape, "market");
    const Reply menu = service.post("getpanna.php", { { "Token", token } });
    ASSERT_TRUE(menu.json.is_array());
    ASSERT_EQ(menu.json.size(), 18u);
    for (const Json& entry : menu.json)
        expect_shape(entry, panna_shape, "getpanna");

    service.fund(token, 1000);
    expect_shape(service.first("betplace.php",
                     { { "verToken", token }, { "SelectBtn", bets_json({ { 10, 3 } }) }, { "market", "1" },
                         { "amount", "10" }, { "panna", "1" }, { "opneclose", "1" } }),
        wallet_shape, "betplace");
    expect_shape(service.first("depostierequest.php",
                     { { "verToken", token }, { "amount", "500" }, { "Trastiposn", "UTR998877665" } }),
        status_shape, "depostierequest");
    const Reply upi = service.post("GetUpi.php", {});
    ASSERT_TRUE(upi.json.is_array() && upi.json.size() == 1) << upi.body;
    expect_shape(upi.json[0], upi_shape, "GetUpi");
    expect_shape(service.first("changebank.php",
                     { { "verToken", token }, { "AccountNumber", "123456789012" }, { "IFSCCode", "SBIN0001234" },
                         { "BankHolder", "Asha Rao" }, { "BankName", "SBI" } }),
        status_shape, "changebank");
    expect_shape(service.first("changeupid.php",
                     { { "verToken", token }, { "Upiholeder", "Asha Rao" }, { "UPiId", "asha@okbank" } }),
        status_shape, "changeupid");
    service.fund_winnings(token, "9000000011", 600);
    expect_shape(service.first("withrequest.php", { { "verToken", token }, { "WithAMount", "500" }, { "type", "1" } }),
        status_shape, "withrequest");
    refservice::operator_commands::credit_unclear(service.context(), "9000000011", 1, "100", 2, 68, "open");
    expect_shape(service.first("transferequest.php", { { "verToken", token }, { "amount", "50" } }), profile_shape,
        "transferequest");
    expect_shape(
        service.first("passwrodch.php", { { "verToken", token }, { "oldPass", "secret1" }, { "NewPass", "secret2" } }),
        status_shape, "passwrodch");

    for (const char* endpoint : { "depostiehis.php", "withdrawlhis.php" }) {
        const Reply history = service.post(endpoint, { { "verToken", token }, { "page", "1" } });
        ASSERT_TRUE(history.json.is_object()) << history.body;
        ASSERT_FALSE(history.json["Depositehistory"].empty()) << endpoint;
        for (const Json& row : history.json["Depositehistory"])
            expect_shape(row, request_shape, endpoint);
        expect_shape(history.json["pagination"], pagination_shape, endpoint);
    }
    const Reply bets = service.post("mybirds.php", { { "verToken", token }, { "page", "1" } });
    ASSERT_TRUE(bets.json.is_object()) << bets.body;
    ASSERT_EQ(bets.json["MarketdataHistroy"].size(), 1u);
    expect_shape(bets.json["MarketdataHistroy"][0], bet_shape, "mybirds");
    expect_shape(bets.json["pagination"], pagination_shape, "mybirds");
    const Reply unclear = service.post("UnclearHistroy.php", { { "verToken", token }, { "market", "1" } });
    ASSERT_TRUE(unclear.json.is_array() && !unclear.json.empty()) << unclear.body;
    for (const Json& row : unclear.json) {
        expect_shape(row, { { "status", Kind::integer }, { "message", Kind::text } }, "UnclearHistroy");
        expect_shape(row, bet_shape, "UnclearHistroy");
    }
    const Reply chart = service.post("calendar.php", { { "verToken", token }, { "calendar", "1" } });
    ASSERT_TRUE(chart.json.is_object() && chart.json["data"].is_array()) << chart.body;
    ASSERT_FALSE(chart.json["data"].empty());
    for (const Json& row : chart.json["data"])
        expect_shape(row, chart_row_shape, "calendar");
}

// A wrong token is refused by every endpoint that takes one, in that endpoint's own reply shape.
TEST_P(ReplyShapes, AWrongTokenIsRefusedInEachEndpointsShape)
{
    Service service;
    service.add_market("Kalyan", "15:00", "17:00");
    const std::string bad = "0000";
    const struct {
        const char* endpoint;
        Fields fields;
        const char* list_key; // empty for array replies
    } cases[] = {
        { "validatetoken.php", { { "token", bad } }, "" },
        { "livewalletdata.php", { { "verToken", bad } }, "" },
        { "livewallet.php", { { "verToken", bad } }, "" },
        { "passwrodch.php", { { "verToken", bad }, { "oldPass", "secret1" }, { "NewPass", "secret2" } }, "" },
        { "getpanna.php", { { "Token", bad } }, "" },
        { "betplace.php",
            { { "verToken", bad }, { "SelectBtn", bets_json({ { 10, 3 } }) }, { "market", "1" }, { "amount", "10" },
                { "panna", "1" }, { "opneclose", "1" } },
            "" },
        { "depostierequest.php", { { "verToken", bad }, { "amount", "500" }, { "Trastiposn", "UTR123456789" } }, "" },
        { "withrequest.php", { { "verToken", bad }, { "WithAMount", "500" }, { "type", "1" } }, "" },
        { "changebank.php",
            { { "verToken", bad }, { "AccountNumber", "123456789012" }, { "IFSCCode", "SBIN0001234" },
                { "BankHolder", "Asha Rao" }, { "BankName", "SBI" } },
            "" },
        { "changeupid.php", { { "verToken", bad }, { "Upiholeder", "Asha Rao" }, { "UPiId", "asha@okbank" } }, "" },
        { "transferequest.php", { { "verToken", bad }, { "amount", "50" } }, "" },
        { "UnclearHistroy.php", { { "verToken", bad }, { "market", "1" } }, "" },
        { "depostiehis.php", { { "verToken", bad }, { "page", "1" } }, "Depositehistory" },
        { "withdrawlhis.php", { { "verToken", bad }, { "page", "1" } }, "Depositehistory" },
        { "mybirds.php", { { "verToken", bad }, { "page", "1" } }, "MarketdataHistroy" },
    };
    for (const auto& c : cases) {
        const Reply reply = service.post(c.endpoint, c.fields);
        EXPECT_EQ(reply.status, 200) << c.endpoint;
        const Json& records = std::string(c.list_key).empty() ? reply.json : reply.json[c.list_key];
        ASSERT_TRUE(records.is_array() && records.size() == 1) << c.endpoint << ": " << reply.body;
        EXPECT_EQ(records[0]["status"], 0) << c.endpoint;
        EXPECT_EQ(records[0]["message"], refservice::session_expired) << c.endpoint;
    }
    // The chart's refusal is an object without "data", which the client shows as "Data not Found".
    const Reply chart = service.post("calendar.php", { { "verToken", bad }, { "calendar", "1" } });
    ASSERT_TRUE(chart.json.is_object()) << chart.body;
    EXPECT_FALSE(chart.json.contains("data"));
    EXPECT_EQ(chart.json["status"], 0);
}

} // namespace
} // namespace refservice_test
