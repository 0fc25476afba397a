// A bet is placed once whatever the network does, from the client's tap to matka-service's store: the service
// commits a bet and is killed before its reply reaches the client, starts again, and the player taps again after
// the client says no answer came; the store then holds that bet once and its audit is consistent. Two taps of two
// bets still make two.
#include "tests/support/ActionPopups.h"
#include "tests/support/DroppingProxy.h"
#include "tests/support/Processes.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The demo player's bets as its history counts them.
long long bets_of_demo_player(int port)
{
    httplib::Client http("127.0.0.1", port);
    auto signed_in
        = http.Post("/api/loginpass.php", httplib::Params { { "tokenver", "9876543210" }, { "password", "matka123" } });
    if (!signed_in)
        throw std::runtime_error("no reply to the sign-in");
    const std::string token = nlohmann::json::parse(signed_in->body).at(0).at("vertoken");
    auto history = http.Post("/api/mybirds.php", httplib::Params { { "verToken", token }, { "page", "1" } });
    if (!history)
        throw std::runtime_error("no reply from the bet history");
    const nlohmann::json pagination = nlohmann::json::parse(history->body).at("pagination");
    return pagination.at("total_records").get<long long>();
}

const std::string sign_in_and_open_the_grid = R"(wait 3
set @Login.UsermobileLogin 9876543210
set @Login.PasswordLogin matka123
tap-op Login.LoginWithPassword
wait 2
tap-op GetMarketId.OpenMaketOpen in MarketContainer#0
wait 1
tap-op GetMarketId.PannanIdd in PannaConatiner#0
wait 1
)";

class BetOnce : public testing::Test {
protected:
    void SetUp() override
    {
        std::tm local {};
        now = test_support::local_now_text(local);
        // The demo's first market opens two hours from now, kept inside the day; in the last minutes of the day
        // its open draw is already past.
        if (local.tm_hour == 23 && local.tm_min >= 55)
            GTEST_SKIP() << "the demo market's open draw has closed for today";
        service.emplace(data.path(), std::vector<std::string> { "--demo" });
        proxy.emplace(service->port());
    }

    test_support::HeadlessRun run(const std::string& script)
    {
        auto result = test_support::run_headless(
            proxy->url("/api/"), proxy->url("/"), script, client.path(), { "--clock", now });
        EXPECT_EQ(result.exit_code, 0) << result.log_text();
        EXPECT_TRUE(result.lines_of("error").empty()) << result.lines_of("error").front().dump();
        return result;
    }

    std::string now;
    test_support::TempDir data;
    test_support::TempDir client;
    std::optional<test_support::ServiceProcess> service;
    std::optional<test_support::ServiceProcess> restarted;
    std::optional<test_support::DroppingProxy> proxy;
};

TEST_F(BetOnce, ABetWhoseReplyDiedWithTheServiceIsPlacedOnceWhenTriedAgain)
{
    const long long before = bets_of_demo_player(service->port());
    proxy->drop_replies("/api/betplace.php", 1, [this] {
        service->kill_hard();
        restarted.emplace(data.path(), std::vector<std::string> { "--demo" });
        proxy->set_target(restarted->port());
    });
    const auto result = run(sign_in_and_open_the_grid + R"(set BetInputcontainer/#3/BetRowCard/BetAmount 10
tap-op ManageBettingPanel.Submit
wait 1
dump @UserDataManager.ErrorText
dump BetInputcontainer/#3/BetRowCard/BetAmount
wait 3.5
tap-op ManageBettingPanel.Submit
wait 1
dump @UserDataManager.ErrorText
quit
)");
    ASSERT_TRUE(restarted) << "the bet reached the service";
    const auto keys = proxy->keys_sent_to("/api/betplace.php");
    ASSERT_EQ(keys.size(), 2U) << "one tap, one request; the second tap, one more";
    EXPECT_FALSE(keys[0].empty());
    EXPECT_EQ(keys[1], keys[0]) << "the second tap tries the same bet";
    const std::vector<std::string> popups = result.texts_of("ErrorText");
    ASSERT_EQ(popups.size(), 2U);
    EXPECT_EQ(popups[0], test_support::unanswered_popup);
    EXPECT_EQ(popups[1], "Bet placed successfully") << "the first reply, again";
    EXPECT_EQ(result.texts_of("BetAmount"), std::vector<std::string> { "10" }) << "what was typed stays";
    EXPECT_EQ(bets_of_demo_player(restarted->port()), before + 1);
    EXPECT_NE(restarted->operator_command({ "audit" }).find("ledger consistent"), std::string::npos);
}

TEST_F(BetOnce, TwoTapsOfTwoBetsMakeTwoBets)
{
    const long long before = bets_of_demo_player(service->port());
    run(sign_in_and_open_the_grid + R"(set BetInputcontainer/#3/BetRowCard/BetAmount 10
tap-op ManageBettingPanel.Submit
wait 1
set BetInputcontainer/#3/BetRowCard/BetAmount 10
tap-op ManageBettingPanel.Submit
wait 1
quit
)");
    const auto keys = proxy->keys_sent_to("/api/betplace.php");
    ASSERT_EQ(keys.size(), 2U);
    EXPECT_NE(keys[0], keys[1]);
    EXPECT_EQ(bets_of_demo_player(service->port()), before + 2);
}

}
