// Play limits: the day's accepted stake kept across a restart and a crash and started afresh on a new day, the
// daily limit that stops a bet before it is sent, and the session reminder on the virtual clock.
#include "markets/DailyStake.h"
#include "markets/ManageBettingPanel.h"
#include "markets/PlayLimits.h"
#include "service/Extras.h"
#include "tests/support/LobbyFixture.h"
#include "tests/support/Rupees.h"
#include "wallet/Wallet.h"

namespace {

using markets_test::at;

platform::LocalTime next_day(int hour, int minute)
{
    return at(hour, minute) + std::chrono::days { 1 };
}

TEST(DailyStake, CountedPerLocalDayAndKeptAcrossARestartAndACrash)
{
    test_support::TempDir dir;
    const auto file = dir.path() / "prefs.sqlite3";
    {
        auto store = platform::PreferenceStore::open(file);
        store->set_int("PlayDailyLimit", 500);
        store->save();
        markets::add_accepted_stake(*store, at(10, 0), 300);
        markets::add_accepted_stake(*store, at(23, 59), 120);
        // A second process reading the file while this one still runs sees the count: nothing waits for a
        // clean exit to be saved.
        auto crashed_view = platform::PreferenceStore::open(file);
        EXPECT_EQ(markets::staked_today(*crashed_view, at(23, 59)), 420);
    }
    auto store = platform::PreferenceStore::open(file);
    struct Case {
        platform::LocalTime now;
        std::int64_t stake;
        std::optional<std::string> refusal;
    };
    const Case cases[] = {
        { at(23, 59), 80, std::nullopt },
        { at(23, 59), 81, "Your daily limit is ₹500 and ₹80 of it is left today" },
        { next_day(0, 0), 500, std::nullopt },
        { next_day(0, 0), 501, "Your daily limit is ₹500 and ₹500 of it is left today" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(markets::daily_limit_refusal(*store, c.now, c.stake), c.refusal) << c.stake;
    EXPECT_EQ(markets::staked_today(*store, next_day(0, 0)), 0);

    markets::add_accepted_stake(*store, next_day(9, 0), 50);
    EXPECT_EQ(markets::staked_today(*store, next_day(9, 0)), 50) << "a new day starts from nothing";
    store->set_int("PlayDailyLimit", 0);
    EXPECT_EQ(markets::daily_limit_refusal(*store, next_day(9, 0), 1000000), std::nullopt) << "no limit set";
}

class DailyLimit : public markets_test::Lobby {
protected:
    static constexpr const char* one_market
        = R"([{"id": 1, "marketname": "KALYAN", "result": "", "opentime": "23:00", "closetime": "23:30"}])";
    static constexpr const char* accepted
        = R"([{"status": 1, "wallet": 400, "WinAmount": 0, "UnclearWallet": 0, "message": "Bet placed"}])";

    void SetUp() override
    {
        store->set_int("PlayDailyLimit", 100);
        load(one_market);
        Wallet::depositWallet = test_support::rupees("1000");
        app.screen().find<ManageBettingPanel>()->getumber(1);
        frames(1);
    }
    // Bets the amount on the grid's first row and lets the reply arrive.
    void bet(const std::string& amount)
    {
        node("BetInputcontainer").children().at(0)->find("BetAmount")->set_text(amount);
        tap(node("SubmitGrid"));
        frames(2);
    }
};

TEST_F(DailyLimit, ABetPassingTheDaysLimitIsNotSent)
{
    http.queue("betplace.php", accepted);
    bet("60");
    ASSERT_EQ(http.to("betplace.php").size(), 1U);
    EXPECT_EQ(store->get_int("PlayStakeToday"), 60);

    // A refused bet is not counted.
    http.queue("betplace.php", R"([{"status": 0, "message": "Market closed"}])");
    bet("30");
    EXPECT_EQ(store->get_int("PlayStakeToday"), 60);

    http.forget_sent();
    bet("50");
    EXPECT_TRUE(http.to("betplace.php").empty());
    EXPECT_EQ(popup(), "Your daily limit is ₹100 and ₹40 of it is left today");

    clock.set_local(next_day(0, 0));
    http.queue("betplace.php", accepted);
    bet("50");
    EXPECT_EQ(http.to("betplace.php").size(), 1U) << "the limit starts again on a new day";
    EXPECT_EQ(store->get_int("PlayStakeToday"), 50);
}

TEST_F(DailyLimit, TurnedOffNothingIsCheckedOrCounted)
{
    service::extras.play_limits = false;
    http.queue("betplace.php", accepted);
    bet("500");
    EXPECT_EQ(http.to("betplace.php").size(), 1U);
    EXPECT_FALSE(store->has_key("PlayStakeToday"));
}

// The whole lobby, whose play limits sheet holds the reminder.
class Reminder : public testing::Test {
protected:
    // Moves the virtual clock in one step and runs a frame, as a long idle stretch of play does.
    void play(double seconds)
    {
        t.clock.advance(seconds);
        t.app.frame(seconds);
    }
    std::string popup() { return t.node("ErrorPanel").active() ? t.node("ErrorText").text() : ""; }
    test_support::TestApp t;
};

TEST_F(Reminder, EveryNMinutesOfPlayShowsTheTimeAndTheSessionStake)
{
    t.store->set_int("PlayReminderMinutes", 30);
    t.load("Lobby");
    play(29 * 60);
    EXPECT_EQ(popup(), "");
    PlayLimits::accepted(t.app.screen(), 120);
    play(60);
    EXPECT_EQ(popup(), "You have played for 30 min and staked ₹120 this session");
    play(6);
    EXPECT_EQ(popup(), "");
    play(30 * 60);
    EXPECT_EQ(popup(), "You have played for 60 min and staked ₹120 this session");

    // Set to 10 minutes through the sheet, the next reminder comes 10 minutes after the change.
    play(6);
    auto* limits = t.app.screen().find<PlayLimits>();
    limits->OpenLimits();
    limits->ReminderMinutesInput->set_text("10");
    limits->SaveLimits();
    EXPECT_EQ(t.store->get_int("PlayReminderMinutes"), 10);
    play(9 * 60);
    EXPECT_EQ(popup(), "");
    play(60);
    EXPECT_EQ(popup(), "You have played for 70 min and staked ₹120 this session");
}

TEST_F(Reminder, TheSheetRefusesWhatIsNoWholeNumberAndClearsWithEmpty)
{
    t.store->set_int("PlayDailyLimit", 500);
    t.load("Lobby");
    auto* limits = t.app.screen().find<PlayLimits>();
    limits->OpenLimits();
    EXPECT_EQ(limits->DailyLimitInput->text(), "500");
    EXPECT_EQ(limits->PlayLimitsStatus->text(), "₹0 of your ₹500 daily limit staked today");

    limits->DailyLimitInput->set_text("-");
    limits->SaveLimits();
    EXPECT_EQ(popup(), "Enter the daily limit as a whole number of rupees");
    EXPECT_EQ(t.store->get_int("PlayDailyLimit"), 500);

    limits->DailyLimitInput->set_text("");
    limits->SaveLimits();
    EXPECT_EQ(t.store->get_int("PlayDailyLimit"), 0);
    EXPECT_EQ(limits->PlayLimitsStatus->text(), "₹0 staked today; no daily limit");
}

}
