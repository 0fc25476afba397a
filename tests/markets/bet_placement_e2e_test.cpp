// From sign-in to placed bets against matka-service: the demo player opens a market in its open draw, puts
// points on two numbers of the Single Ank grid, then places a Full Sangam from digit entry, and the balance on
// the home labels falls by each stake; a declared result then pays the winning number, which proves the service
// took the bets as sent.
#include "tests/support/Processes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(BetPlacementEndToEnd, GridAndSangamBetsLowerTheBalances)
{
    std::tm local {};
    const std::string now = test_support::local_now_text(local);
    // The demo's first market opens two hours from now, kept inside the day; in the last minutes of the day its
    // open draw is already past.
    if (local.tm_hour == 23 && local.tm_min >= 55)
        GTEST_SKIP() << "the demo market's open draw has closed for today";

    test_support::ServiceProcess service({ "--demo" });
    test_support::TempDir client;
    const std::string script = R"(wait 3
set @Login.UsermobileLogin 9876543210
set @Login.PasswordLogin matka123
tap-op Login.LoginWithPassword
wait 2
dump @UserDataManager.HomeMainWallet
dump @UserDataManager.HomeLiveWallet
tap-op GetMarketId.OpenMaketOpen in MarketContainer#0
wait 1
tap-op GetMarketId.PannanIdd in PannaConatiner#0
wait 1
set BetInputcontainer/#3/BetRowCard/BetAmount 10
set BetInputcontainer/#7/BetRowCard/BetAmount 20
tap-op ManageBettingPanel.Submit
wait 1
dump @UserDataManager.HomeMainWallet
dump @UserDataManager.ErrorText
wait 3
tap BettingNumberPanelClose
tap-op GetMarketId.PannanIdd in PannaConatiner#17
set @GetNumber.StartSamInput 123
set @GetNumber.inputField 456
set @GetNumber.inputFieldPoint 10
tap-op GetNumber.GenerateRecords
wait 1
tap-op ManageBettingPanel.BettingArrayTo
wait 1
dump @UserDataManager.HomeMainWallet
quit
)";
    test_support::HeadlessRun run = test_support::run_headless(service, script, client.path(), { "--clock", now });
    ASSERT_EQ(run.exit_code, 0) << run.log_text();
    EXPECT_TRUE(run.lines_of("error").empty()) << run.lines_of("error").front().dump();

    std::vector<nlohmann::json> placed;
    for (auto& request : run.lines_of("request")) {
        if (request.value("url", "").ends_with("betplace.php"))
            placed.push_back(request["form"]);
    }
    ASSERT_EQ(placed.size(), 2U) << run.log_text();
    struct Bet {
        const char* SelectBtn;
        const char* amount;
        const char* panna;
    };
    const Bet bets[] = {
        { R"({"bets":[{"value":10,"index":3},{"value":20,"index":7}]})", "30", "1" },
        { R"({"bets":[{"value":10,"index":123456}]})", "10", "18" },
    };
    for (std::size_t k = 0; k < 2; ++k) {
        const nlohmann::json& form = placed[k];
        EXPECT_EQ(form[1], (nlohmann::json { "SelectBtn", bets[k].SelectBtn }));
        EXPECT_EQ(form[2], (nlohmann::json { "market", "1" }));
        EXPECT_EQ(form[3], (nlohmann::json { "amount", bets[k].amount }));
        EXPECT_EQ(form[4], (nlohmann::json { "panna", bets[k].panna }));
        EXPECT_EQ(form[5], (nlohmann::json { "opneclose", "1" }));
    }

    const std::vector<std::string> deposit = run.texts_of("HomeMainWallet");
    ASSERT_EQ(deposit.size(), 3U);
    EXPECT_EQ(std::stof(deposit[0]) - std::stof(deposit[1]), 30);
    EXPECT_EQ(std::stof(deposit[1]) - std::stof(deposit[2]), 10);
    const std::vector<std::string> message = run.texts_of("ErrorText");
    ASSERT_EQ(message.size(), 1U);
    EXPECT_FALSE(message[0].empty());

    // An open result of ank 3 pays the bet on 3 and not the one on 7; the next start of the lobby shows it.
    const std::string settled
        = service.operator_command({ "declare-result", "--market", "1", "--draw", "open", "--pana", "120" });
    EXPECT_NE(settled.find("2 bets settled, 1 won"), std::string::npos) << settled;
    EXPECT_NE(service.operator_command({ "audit" }).find("ledger consistent"), std::string::npos);
    const std::vector<std::string> winnings_before = run.texts_of("HomeLiveWallet");
    test_support::HeadlessRun again = test_support::run_headless(service,
        "wait 5\ndump @UserDataManager.HomeMainWallet\ndump @UserDataManager.HomeLiveWallet\nquit\n", client.path(),
        { "--clock", now });
    EXPECT_EQ(again.texts_of("HomeMainWallet"), (std::vector<std::string> { deposit[2] }));
    const std::vector<std::string> winnings_after = again.texts_of("HomeLiveWallet");
    ASSERT_EQ(winnings_after.size(), 1U);
    ASSERT_EQ(winnings_before.size(), 1U);
    EXPECT_GT(std::stof(winnings_after[0]), std::stof(winnings_before[0]));
}

}
