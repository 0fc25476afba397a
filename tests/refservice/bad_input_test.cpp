// Hostile and malformed requests: every endpoint answers them with a refusal in its reply shape or a 4xx,
// never a 5xx, and the store stays whole.
#include "tests/refservice/ServiceFixture.h"

#include "refservice/Endpoints.h"

namespace refservice_test {
namespace {

using BadInput = OnBothStores;
INSTANTIATE_TEST_SUITE_P(BothStores, BadInput, both_stores, store_name);

// A plausible value for each form field, so that one field at a time can be spoiled.
std::string plausible(const std::string& field, const std::string& token)
{
    // Fields missing from this table get "x" below, so a new endpoint field still gets a value.
    // The bet fields agree with one another: SelectBtn stakes 100 on number 3 and amount is 100,
    // so the unspoiled form is not refused for a mismatched total.
    static const std::map<std::string, std::string> values = { { "tokenver", "9000000401" }, { "password", "secret1" },
        { "usermobile", "9000000402" }, { "promocode", "" }, { "otpver", "1234" }, { "mobile", "9000000403" },
        { "Forgetmobile", "9000000401" }, { "Forgetotp", "1234" }, { "newpassword", "secret2" },
        { "oldPass", "secret1" }, { "NewPass", "secret2" }, { "market", "1" }, { "amount", "100" }, { "panna", "1" },
        { "opneclose", "1" }, { "Trastiposn", "UTR123456789" }, { "WithAMount", "500" }, { "type", "1" },
        { "AccountNumber", "123456789012" }, { "IFSCCode", "SBIN0001234" }, { "BankHolder", "Asha Rao" },
        { "BankName", "SBI" }, { "Upiholeder", "Asha Rao" }, { "UPiId", "asha@okbank" }, { "page", "1" },
        { "calendar", "1" }, { "SelectBtn", R"({"bets":[{"value":100,"index":3}]})" } };
    // The token fields need the live token of the player the test created, which a fixed table
    // can't hold.
    if (field == "verToken" || field == "token" || field == "Token")
        return token;
    const auto found = values.find(field);
    return found == values.end() ? std::string("x") : found->second;
}

// Seven kinds of damage, chosen by number so that a failure message can name the one that broke.
// The caller counts from 0 to 6, and 6 falls to the default, the empty value; a new case needs the
// caller's bound raised too.
std::string spoil_value(int how)
{
    switch (how) {
    case 0:
        return std::string(1024 * 1024, '7');
    case 1:
        // None of these bytes can occur in valid UTF-8: ff and fe are never used, and c0 af is an
        // overlong form of a slash.
        return "\xff\xfe\xc0\xaf";
    case 2:
        return "' OR 1=1; DROP TABLE accounts; --";
    case 3:
        // Twenty digits, below the smallest 64-bit integer, so a plain conversion would overflow.
        return "-99999999999999999999";
    case 4:
        // Beyond the range of a double, whose largest value is about 1.8e308.
        return "1e400";
    case 5:
        // The explicit length of 8 keeps the zero byte and what follows it; built from the literal
        // alone, the string would end at "nul".
        return std::string("nul\0byte", 8);
    default:
        return "";
    }
}

// The ASSERT lines return from this helper only, so after a failure the calling test goes on to
// its next request and one run can report several endpoints.
void expect_answered(const Reply& reply, const refservice::Endpoint& endpoint, const std::string& what)
{
    ASSERT_NE(reply.status, 0) << endpoint.name << " " << what << ": no reply";
    ASSERT_LT(reply.status, 500) << endpoint.name << " " << what;
    // A 4xx is accepted whatever its body holds; only a 200 has to keep the reply shape the
    // endpoint promises.
    if (reply.status != 200)
        return;
    ASSERT_FALSE(reply.json.is_discarded()) << endpoint.name << " " << what << ": " << reply.body.substr(0, 200);
    switch (endpoint.shape) {
    case refservice::ReplyShape::array:
        EXPECT_TRUE(reply.json.is_array()) << endpoint.name << " " << what;
        break;
    case refservice::ReplyShape::deposit_history:
        EXPECT_TRUE(reply.json.contains("Depositehistory")) << endpoint.name << " " << what;
        break;
    case refservice::ReplyShape::bet_history:
        EXPECT_TRUE(reply.json.contains("MarketdataHistroy")) << endpoint.name << " " << what;
        break;
    case refservice::ReplyShape::chart:
        EXPECT_TRUE(reply.json.is_object()) << endpoint.name << " " << what;
        break;
    }
}

Reply send(const Service& service, const refservice::Endpoint& endpoint, const std::string& body)
{
    // For a GET endpoint the same encoded text travels as the query string, so callers spoil both
    // kinds alike.
    if (endpoint.method == refservice::Method::get)
        return service.get("/api/" + endpoint.name + (body.empty() ? "" : "?" + body));
    return service.post_raw(endpoint.name, body);
}

TEST_P(BadInput, EveryEndpointRefusesSpoiledFieldsWithoutAServerError)
{
    Service service;
    service.add_market("Kalyan", "15:00", "17:00");
    const std::string token = service.player("9000000401");
    service.fund(token, 1000);
    service.set_time(at(14));
    const auto accounts_before = service.context().database.read(
        [](refservice::Transaction& tx) { return tx.integer("SELECT COUNT(*) FROM accounts").value_or(0); });

    for (const refservice::Endpoint& endpoint : refservice::endpoints()) {
        Fields good;
        for (const std::string& field : endpoint.fields)
            good.emplace_back(field, plausible(field, token));
        expect_answered(send(service, endpoint, ""), endpoint, "empty body");
        expect_answered(send(service, endpoint, "%zz=%G1&&=&" + std::string(1, '\x01')), endpoint, "bad escapes");
        Fields extra = good;
        extra.emplace_back("extra", "1");
        const Reply extra_reply = send(service, endpoint, encode(extra));
        expect_answered(extra_reply, endpoint, "extra field");
        if (endpoint.fields.empty())
            continue;
        Fields twice = good;
        twice.push_back(good.front());
        expect_answered(send(service, endpoint, encode(twice)), endpoint, "field twice");
        for (std::size_t i = 0; i < good.size(); ++i) {
            Fields missing = good;
            missing.erase(missing.begin() + static_cast<std::ptrdiff_t>(i));
            expect_answered(send(service, endpoint, encode(missing)), endpoint, "without " + good[i].first);
            for (int how = 0; how <= 6; ++how) {
                Fields spoiled = good;
                spoiled[i].second = spoil_value(how);
                expect_answered(send(service, endpoint, encode(spoiled)), endpoint,
                    good[i].first + " spoiled " + std::to_string(how));
            }
        }
    }
    // Tables survived the SQL, and the ledger still sums to the balances.
    const auto accounts_after = service.context().database.read(
        [](refservice::Transaction& tx) { return tx.integer("SELECT COUNT(*) FROM accounts").value_or(0); });
    EXPECT_GE(accounts_after, accounts_before);
    EXPECT_TRUE(refservice::operator_commands::audit(service.context()).consistent);
    EXPECT_EQ(service.wallet(token)["status"], 1);
}

TEST_P(BadInput, OversizedBodiesAndUnknownPathsGetA4xx)
{
    Service service;
    EXPECT_EQ(service.post_raw("market.php", std::string(3 * 1024 * 1024, 'a')).status, 413);
    EXPECT_EQ(service.post_raw("nosuch.php", "").status, 404);
    EXPECT_EQ(service.post_raw("market-php", "").status, 404);
    EXPECT_EQ(service.get("/api/market.php").status, 404);
    EXPECT_EQ(service.get("/upi/..%2F..%2Fservice.db").status, 404);
}

TEST_P(BadInput, ExtraAndRepeatedFieldsAreRefusedByName)
{
    Service service;
    const std::string token = service.player("9000000411");
    EXPECT_EQ(service.first("livewalletdata.php", { { "verToken", token }, { "admin", "1" } })["message"],
        "Unexpected field admin");
    EXPECT_EQ(service.first("livewalletdata.php", { { "verToken", token }, { "verToken", token } })["message"],
        "Field verToken was sent twice");
    EXPECT_EQ(service.first("livewalletdata.php", {})["message"], "Missing field verToken");
}

} // namespace
} // namespace refservice_test
