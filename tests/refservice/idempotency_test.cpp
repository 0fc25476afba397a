// Requests that carry an Idempotency-Key: each money request and account change sent again with its key gets the
// first reply and changes nothing more; keys are per player and for one endpoint, a refusal is not kept, and a
// key is honoured for a day.
#include "tests/refservice/ServiceFixture.h"

namespace refservice_test {
namespace {

using refservice::Transaction;

// What a request may change: the rows of the money tables and every account's details.
std::string store_state(Service& service)
{
    // Counts show a row added twice; the account columns show a detail changed twice. Both are
    // read in one transaction and joined into one text, so two states compare with a plain
    // equality.
    return service.context().database.read([](Transaction& tx) {
        std::string state;
        for (const char* table : { "ledger", "bets", "deposits", "withdrawals" })
            state += std::string(table) + " "
                + std::to_string(*tx.integer(std::string("SELECT COUNT(*) FROM ") + table)) + "\n";
        // The fixed order keeps the text the same for as long as the data is.
        auto accounts = tx.query("SELECT id, upi_id, bank_account, bank_name, password_hash FROM accounts ORDER BY id");
        while (accounts.step()) {
            for (int column = 0; column < 5; ++column)
                state += accounts.text(column) + " ";
            state += "\n";
        }
        return state;
    });
}

Reply post_with_key(const Service& service, const std::string& endpoint, const Fields& fields, const std::string& key)
{
    return Service::reply_of(service.client().Post(("/api/" + endpoint).c_str(), { { "Idempotency-Key", key } },
        encode(fields), "application/x-www-form-urlencoded"));
}

// Gives each test a fresh service with one player who can afford every kind of request: money in
// the deposit, winnings and unclear wallets, and a UPI id on file.
class Keys : public OnBothStores {
protected:
    Keys()
    {
        // The late opening keeps the market open to bets at about 10:00, the hour the tests work
        // at, on the first day and on the next.
        market = service.add_market("Kalyan", "23:00", "23:30");
        token = service.player(mobile);
        service.fund(token, 1000);
        service.fund_winnings(token, mobile, 600);
        // Transfers draw on this credit, not on the 1000 funded or the 600 won. One such credit
        // covers a transfer of 100 but not one of 300; two cover 300.
        refservice::operator_commands::credit_unclear(service.context(), mobile, market, "200", 1, 5, "open");
        service.first(
            "changeupid.php", { { "verToken", token }, { "Upiholeder", "Asha Rao" }, { "UPiId", "asha@upi" } });
    }

    Service service;
    // Initialised here, so it is already set when the constructor's body uses it.
    const std::string mobile = "9000001001";
    std::int64_t market = 0;
    std::string token;
};

INSTANTIATE_TEST_SUITE_P(BothStores, Keys, both_stores, store_name);

TEST_P(Keys, ARequestSentAgainWithItsKeyGetsTheFirstReplyAndChangesNothingMore)
{
    struct Case {
        const char* endpoint;
        Fields fields;
    };
    // The cases run in this order on the same player, each starting from what the earlier ones
    // left.
    const Case cases[] = {
        { "betplace.php",
            { { "verToken", token }, { "SelectBtn", bets_json({ { 10, 3 } }) }, { "market", std::to_string(market) },
                { "amount", "10" }, { "panna", "1" }, { "opneclose", "1" } } },
        { "depostierequest.php", { { "verToken", token }, { "amount", "500" }, { "Trastiposn", "UTR5550001112" } } },
        { "withrequest.php", { { "verToken", token }, { "WithAMount", "500" }, { "type", "1" } } },
        { "transferequest.php", { { "verToken", token }, { "amount", "100" } } },
        { "changebank.php",
            { { "verToken", token }, { "AccountNumber", "123456789012" }, { "IFSCCode", "SBIN0001234" },
                { "BankHolder", "Asha Rao" }, { "BankName", "State Bank" } } },
        { "changeupid.php", { { "verToken", token }, { "Upiholeder", "Asha Rao" }, { "UPiId", "asha@okbank" } } },
        // Sent again, the change would find its old password wrong.
        { "passwrodch.php", { { "verToken", token }, { "oldPass", "secret1" }, { "NewPass", "secret2" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endpoint);
        // A key belongs to the endpoint it was first used for, so one key shared by all the cases
        // would be refused from the second case on.
        const std::string key = std::string("key-of-") + c.endpoint;
        const Reply first = post_with_key(service, c.endpoint, c.fields, key);
        // The first try has to succeed, because a refusal is not kept and sending it again would
        // prove nothing about replay.
        ASSERT_EQ(first.json[0].value("status", 0), 1) << first.body;
        // Taken between the two sends, so it includes the first one's change, and any difference
        // later comes from the second.
        const std::string after_first = store_state(service);
        const Reply again = post_with_key(service, c.endpoint, c.fields, key);
        EXPECT_EQ(again.body, first.body);
        EXPECT_EQ(store_state(service), after_first);
    }
    EXPECT_TRUE(refservice::operator_commands::audit(service.context()).consistent);
}

TEST_P(Keys, AKeyIsThePlayersOwnForOneEndpointAndADay)
{
    const std::string other = service.player("9000001002");
    service.fund(other, 1000);
    auto bet = [&](const std::string& player, const std::string& number) -> Fields {
        return { { "verToken", player }, { "SelectBtn", bets_json({ { 10, std::stoll(number) } }) },
            { "market", std::to_string(market) }, { "amount", "10" }, { "panna", "1" }, { "opneclose", "1" } };
    };
    // Counts the bets of all players together, so one counter shows a new bet by either of them.
    auto bets = [&] {
        return service.context().database.read(
            [](Transaction& tx) { return *tx.integer("SELECT COUNT(*) FROM bets"); });
    };
    const std::int64_t before = bets();
    EXPECT_EQ(post_with_key(service, "betplace.php", bet(token, "3"), "k1").json[0].value("status", 0), 1);
    EXPECT_EQ(post_with_key(service, "betplace.php", bet(other, "3"), "k1").json[0].value("status", 0), 1)
        << "another player's key of the same text is another request";
    EXPECT_EQ(bets(), before + 2);

    const Reply elsewhere
        = post_with_key(service, "transferequest.php", { { "verToken", token }, { "amount", "100" } }, "k1");
    // The default is 1 here and 0 where success is expected, so a reply without a status fails the
    // check either way.
    EXPECT_EQ(elsewhere.json[0].value("status", 1), 0);
    EXPECT_EQ(elsewhere.json[0].value("message", ""), "This Idempotency-Key was already used for another request");

    // A key of 129 characters is refused before any bet is made, as the unchanged count shows.
    const Reply overlong = post_with_key(service, "betplace.php", bet(token, "4"), std::string(129, 'k'));
    EXPECT_EQ(overlong.json[0].value("message", ""), "The Idempotency-Key header is not valid");
    EXPECT_EQ(bets(), before + 2);

    // One minute short of a day after the first use. The reply is not looked at; the unchanged
    // count shows that no second bet was placed.
    service.set_time(at(10) + refservice::action_key_seconds - 60);
    post_with_key(service, "betplace.php", bet(token, "3"), "k1");
    EXPECT_EQ(bets(), before + 2) << "within a day the key is honoured";
    // The day runs from the first use: the resend two minutes earlier did not extend it, so the
    // same key and fields now place a third bet.
    service.set_time(at(10) + refservice::action_key_seconds + 60);
    EXPECT_EQ(post_with_key(service, "betplace.php", bet(token, "3"), "k1").json[0].value("status", 0), 1);
    EXPECT_EQ(bets(), before + 3) << "a day later it is a new request";
}

// Sends identical fields and key twice, with only the wallet changed in between. Had the refusal
// been kept as the key's reply, the second send would get it back despite the new money.
TEST_P(Keys, ARefusalIsNotKeptSoTheSameKeyMayStillSucceed)
{
    const Fields transfer { { "verToken", token }, { "amount", "300" } };
    const Reply refused = post_with_key(service, "transferequest.php", transfer, "k2");
    EXPECT_EQ(refused.json[0].value("message", ""), "your wallet not enough");
    refservice::operator_commands::credit_unclear(service.context(), mobile, market, "200", 1, 5, "open");
    const Reply done = post_with_key(service, "transferequest.php", transfer, "k2");
    EXPECT_EQ(done.json[0].value("status", 0), 1) << done.body;
}

}
}
