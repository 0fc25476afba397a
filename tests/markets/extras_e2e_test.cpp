// The additions to the screens against matka-service, reached through the driver by their bindings: the
// countdown of the first market, the grid's slip, the daily limit stopping a bet, and all of them turned off by
// the settings file.
#include "tests/support/Processes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

namespace {

TEST(ExtrasEndToEnd, OnByDefaultAndOffThroughTheSettingsFile)
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    if (local.tm_hour == 23 && local.tm_min >= 55)
        GTEST_SKIP() << "the demo market's open draw has closed for today";

    const std::string script = R"(wait 3
set @Login.UsermobileLogin 9876543210
set @Login.PasswordLogin matka123
tap-op Login.LoginWithPassword
wait 2
dump @MarketGet.MarketContainer
dump @PlayLimits.PlayLimitsEntry
tap-op PlayLimits.OpenLimits
set @PlayLimits.DailyLimitInput 25
tap-op PlayLimits.SaveLimits
tap-op PopupController.ModelClose
tap-op GetMarketId.OpenMaketOpen in MarketContainer#0
wait 1
tap-op GetMarketId.PannanIdd in PannaConatiner#0
wait 1
set BetInputcontainer/#3/BetRowCard/BetAmount 10
set BetInputcontainer/#7/BetRowCard/BetAmount 20
dump @ManageBettingPanel.BetSlip
tap-op ManageBettingPanel.Submit
wait 1
dump @UserDataManager.ErrorText
quit
)";
    struct Case {
        const char* name;
        const char* settings; // the settings file, or none
        bool on;
    };
    const Case cases[] = {
        { "no settings file", nullptr, true },
        { "all turned off", R"({"countdowns": false, "bet_slip": false, "play_limits": false, "balance_age": false})",
            false },
    };
    test_support::ServiceProcess service({ "--demo" });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempDir client;
        test_support::TempDir config;
        if (c.settings) {
            std::filesystem::create_directories(config.path() / "matka");
            std::ofstream(config.path() / "matka" / "settings.json") << c.settings;
        }
        ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        test_support::HeadlessRun run = test_support::run_headless(service, script, client.path());
        ::unsetenv("XDG_CONFIG_HOME");
        ASSERT_EQ(run.exit_code, 0) << run.log_text();
        // Turned off, the play limits' entry is not shown, and the script's lines on the sheet cannot run.
        if (c.on) {
            EXPECT_TRUE(run.lines_of("error").empty()) << run.lines_of("error").front().dump();
        }

        const std::string countdown = run.node("#0/MarketCard/MarketCountdown").value("text", "?");
        EXPECT_EQ(countdown.rfind("Open closes in ", 0) == 0, c.on) << countdown;
        EXPECT_EQ(run.node("/PlayLimitsEntry").value("active", !c.on), c.on);
        const std::string slip = run.node("/BetSlip").value("text", "?");
        EXPECT_EQ(slip.rfind("2 bets · ₹30 · ₹", 0) == 0, c.on) << slip;
        EXPECT_EQ(
            run.node("/ErrorText").value("text", "?") == "Your daily limit is ₹25 and ₹25 of it is left today", c.on);
    }
}

}
