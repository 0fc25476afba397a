// Bet placement and settlement through HTTP: what is refused, how stakes are taken, what results pay.
#include "tests/refservice/ServiceFixture.h"

namespace refservice_test {
namespace {

using Betting = OnBothStores;
INSTANTIATE_TEST_SUITE_P(BothStores, Betting, both_stores, store_name);

// Each test starts from its own service at 14:00, an hour before the open draw, with one market
// and a player who has 1000 in the deposit wallet and no winnings.
struct BetService : Service {
    std::string token;
    BetService()
    {
        add_market("Kalyan", "15:00", "17:00");
        token = player("9000000101");
        fund(token, 1000);
        set_time(at(14));
    }
    // The amount is passed apart from the bets so that a test can make them disagree. In the
    // numeric arguments, panna picks the game (1 Single Ank, 2 Jodi, 3 Single Pana) and draw picks
    // open (1) or close (2).
    Json bet(const std::string& bets, const std::string& amount, int panna, int draw, const std::string& market = "1")
    {
        return first("betplace.php",
            { { "verToken", token }, { "SelectBtn", bets }, { "market", market }, { "amount", amount },
                { "panna", std::to_string(panna) }, { "opneclose", std::to_string(draw) } });
    }
};

TEST_P(Betting, RefusalsLeaveTheWalletAlone)
{
    BetService service;
    const struct {
        std::string bets;
        std::string amount;
        int panna;
        int draw;
        std::string market;
        std::string message;
    } cases[] = {
        { bets_json({ { 10, 3 } }), "10", 1, 1, "9", "Unknown market" },
        { bets_json({ { 10, 68 } }), "10", 2, 2, "1", "Jodi is not played in the close draw" },
        { bets_json({ { 10, 3 } }), "10", 19, 1, "1", "Unknown game type" },
        { bets_json({ { 10, 3 } }), "10", 1, 3, "1", "Choose the open or the close draw" },
        { bets_json({ { 10, 12 } }), "10", 1, 1, "1", "12 is not a number of Single Ank" },
        { bets_json({ { 10, 112 } }), "10", 3, 1, "1", "112 is not a number of Single Pana" },
        { bets_json({ { -5, 3 } }), "-5", 1, 1, "1", "Field amount must be an amount in rupees" },
        { bets_json({ { 0, 3 } }), "0", 1, 1, "1", "Points must be more than 0" },
        { bets_json({ { 10, 3 }, { 20, 4 } }), "20", 1, 1, "1", "The amount does not match the bets" },
        { bets_json({}), "0", 1, 1, "1", "Please add at least one bet" },
        { R"({"bets":[{"value":10.5,"index":3}]})", "10.5", 1, 1, "1", "The bet list is not readable" },
        { R"({"bets":[{"value":10,"index":3,"extra":1}]})", "10", 1, 1, "1", "The bet list is not readable" },
        { "not json", "10", 1, 1, "1", "The bet list is not readable" },
        { bets_json({ { 1001, 3 } }), "1001", 1, 1, "1", "Insufficient balance" },
    };
    for (const auto& c : cases) {
        const Json record = service.bet(c.bets, c.amount, c.panna, c.draw, c.market);
        EXPECT_EQ(record["status"], 0) << c.message;
        EXPECT_EQ(record["message"], c.message);
    }
    EXPECT_EQ(service.wallet(service.token)["wallet"], 1000.0);
    // Nor the player's list: the balance is checked after the bets are counted, and the refusal undoes the count.
    ASSERT_EQ(service.bet(bets_json({ { 10, 3 } }), "10", 1, 1)["status"], 1);
    const Json page = service.post("mybirds.php", { { "verToken", service.token }, { "page", "1" } }).json;
    EXPECT_EQ(page["pagination"]["total_records"], 1);
    EXPECT_EQ(page["MarketdataHistroy"].size(), 1u);
}

// The bet list of a full slip is far larger than the HTTP library's 8 KiB limit for form bodies.
TEST_P(Betting, BetListsUpToTheLimitArePlacedWhole)
{
    BetService service;
    auto list_of = [](int count) {
        std::vector<std::pair<long long, long long>> bets;
        for (int i = 0; i < count; ++i)
            bets.push_back({ 1, i % 10 });
        return bets_json(bets);
    };
    const struct {
        int count;
        std::string message;
    } cases[] = { { 1000, "Bet placed successfully" }, { 1001, "Too many bets in one request" } };
    for (const auto& c : cases) {
        const std::string list = list_of(c.count);
        ASSERT_GT(encode({ { "SelectBtn", list } }).size(), 8u * 1024);
        EXPECT_EQ(service.bet(list, std::to_string(c.count), 1, 1)["message"], c.message) << c.count;
    }
    EXPECT_EQ(service.wallet(service.token)["wallet"], 0.0);
    const Json page = service.post("mybirds.php", { { "verToken", service.token }, { "page", "100" } }).json;
    EXPECT_EQ(page["pagination"]["total_records"], 1000);
    EXPECT_EQ(page["MarketdataHistroy"].size(), 10u);
    EXPECT_TRUE(refservice::operator_commands::audit(service.context()).consistent);
}

TEST_P(Betting, DrawsTakeBetsUntilTheirTimesAndResults)
{
    BetService service;
    const std::string one = bets_json({ { 10, 3 } });
    service.set_time(at(14, 59));
    EXPECT_EQ(service.bet(one, "10", 1, 1)["status"], 1);
    service.set_time(at(15));
    EXPECT_EQ(service.bet(one, "10", 1, 1)["message"], "The open draw of this market is closed");
    EXPECT_EQ(service.bet(one, "10", 1, 2)["status"], 1);
    service.set_time(at(17));
    EXPECT_EQ(service.bet(one, "10", 1, 2)["message"], "Market Closed");
    // A declared open result closes the open draw even before its time.
    service.set_time(at(9));
    refservice::operator_commands::declare_result(service.context(), 1, "open", 123, test_day);
    EXPECT_EQ(service.bet(one, "10", 1, 1)["status"], 0);
    EXPECT_EQ(service.bet(one, "10", 1, 2)["status"], 1);
}

TEST_P(Betting, StakesComeFromTheDepositWalletBeforeTheWinnings)
{
    BetService service;
    service.fund_winnings(service.token, "9000000101", 300);
    Json record = service.bet(bets_json({ { 600, 3 }, { 300, 4 } }), "900", 1, 1);
    ASSERT_EQ(record["status"], 1) << record.dump();
    EXPECT_EQ(record["wallet"], 100.0);
    EXPECT_EQ(record["WinAmount"], 300.0);
    record = service.bet(bets_json({ { 150, 5 }, { 100, 6 } }), "250", 1, 1);
    EXPECT_EQ(record["wallet"], 0.0);
    EXPECT_EQ(record["WinAmount"], 150.0);
    EXPECT_TRUE(refservice::operator_commands::audit(service.context()).consistent);
}

TEST_P(Betting, ResultsSettleBetsIntoTheWinnings)
{
    BetService service;
    // Open-draw bets on the ank 6 and the pana 123, a jodi 68, a losing ank and a close-draw pana 459.
    ASSERT_EQ(service.bet(bets_json({ { 10, 6 }, { 10, 7 } }), "20", 1, 1)["status"], 1);
    ASSERT_EQ(service.bet(bets_json({ { 10, 123 } }), "10", 3, 1)["status"], 1);
    ASSERT_EQ(service.bet(bets_json({ { 10, 68 } }), "10", 2, 1)["status"], 1);
    ASSERT_EQ(service.bet(bets_json({ { 10, 459 } }), "10", 3, 2)["status"], 1);
    service.set_time(at(15, 30));
    const std::string open = refservice::operator_commands::declare_result(service.context(), 1, "open", 123, test_day);
    EXPECT_NE(open.find("3 bets settled, 2 won"), std::string::npos) << open;
    EXPECT_EQ(service.wallet(service.token)["WinAmount"], 95.0 + 1500.0);
    EXPECT_EQ(service.post("market.php", {}).json[0]["result"], "123-6*-***");
    service.set_time(at(17, 30));
    const std::string close
        = refservice::operator_commands::declare_result(service.context(), 1, "close", 459, test_day);
    EXPECT_NE(close.find("2 bets settled, 2 won"), std::string::npos) << close;
    EXPECT_EQ(service.wallet(service.token)["WinAmount"], 95.0 + 1500.0 + 950.0 + 1500.0);
    EXPECT_EQ(service.post("market.php", {}).json[0]["result"], "123-68-459");

    const Reply bets = service.post("mybirds.php", { { "verToken", service.token }, { "page", "1" } });
    const Json& rows = bets.json["MarketdataHistroy"];
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0]["numberstring"], "459");
    EXPECT_EQ(rows[0]["winning"], 1500.0);
    EXPECT_EQ(rows[1]["numberstring"], "68");
    EXPECT_THROW(refservice::operator_commands::declare_result(service.context(), 1, "close", 460, test_day),
        refservice::Refusal);
    EXPECT_TRUE(refservice::operator_commands::audit(service.context()).consistent);
}

TEST_P(Betting, CloseResultWaitsForTheOpenOne)
{
    BetService service;
    EXPECT_THROW(refservice::operator_commands::declare_result(service.context(), 1, "close", 459, test_day),
        refservice::Refusal);
    EXPECT_THROW(refservice::operator_commands::declare_result(service.context(), 1, "open", 321, test_day),
        refservice::Refusal);
}

} // namespace
} // namespace refservice_test
