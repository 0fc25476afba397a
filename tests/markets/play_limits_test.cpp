// Play limits: the day's accepted stake kept across a restart and a crash and started afresh on a new day, the
// daily limit that stops a bet before it is sent, and the session reminder on the virtual clock.
#include "markets/DailyStake.h"
#include "markets/ManageBettingPanel.h"
#include "markets/PlayLimits.h"
#include "service/Extras.h"
#include "signin/LogoutManager.h"
#include "signin/StoreProfile.h"
#include "tests/support/LobbyFixture.h"
#include "tests/support/Rupees.h"
#include "wallet/Wallet.h"

namespace {

using markets_test::at;

platform::LocalTime next_day(int hour, int minute)
{
    return at(hour, minute) + std::chrono::days { 1 };
}

// The player signed in in these tests, and the key of one of their values.
constexpr const char* player = "9876543210";
std::string mine(const char* name)
{
    return std::string(name) + "." + player;
}

TEST(DailyStake, CountedPerLocalDayAndKeptAcrossARestartAndACrash)
{
    test_support::TempDir dir;
    const auto file = dir.path() / "prefs.sqlite3";
    {
        auto store = platform::PreferenceStore::open(file);
        store->set_string("mobile", player);
        store->set_int(mine("PlayDailyLimit"), 500);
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
    store->set_int(mine("PlayDailyLimit"), 0);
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
        store->set_string("mobile", player);
        store->set_int(mine("PlayDailyLimit"), 100);
        load(one_market);
        Wallet::depositWallet = test_support::rupees(1000);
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
    EXPECT_EQ(store->get_int(mine("PlayStakeToday")), 60);

    // A refused bet is not counted.
    http.queue("betplace.php", R"([{"status": 0, "message": "Market closed"}])");
    bet("30");
    EXPECT_EQ(store->get_int(mine("PlayStakeToday")), 60);

    http.forget_sent();
    bet("50");
    EXPECT_TRUE(http.to("betplace.php").empty());
    EXPECT_EQ(popup(), "Your daily limit is ₹100 and ₹40 of it is left today");

    clock.set_local(next_day(0, 0));
    http.queue("betplace.php", accepted);
    bet("50");
    EXPECT_EQ(http.to("betplace.php").size(), 1U) << "the limit starts again on a new day";
    EXPECT_EQ(store->get_int(mine("PlayStakeToday")), 50);
}

TEST_F(DailyLimit, TurnedOffNothingIsCheckedOrCounted)
{
    service::extras.play_limits = false;
    http.queue("betplace.php", accepted);
    bet("500");
    EXPECT_EQ(http.to("betplace.php").size(), 1U);
    EXPECT_FALSE(store->has_key(mine("PlayStakeToday")));
}

// The whole lobby, whose play limits sheet holds the reminder.
class Reminder : public testing::Test {
protected:
    Reminder() { t.store->set_string("mobile", player); }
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
    t.store->set_int(mine("PlayReminderMinutes"), 30);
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
    EXPECT_EQ(t.store->get_int(mine("PlayReminderMinutes")), 10);
    play(9 * 60);
    EXPECT_EQ(popup(), "");
    play(60);
    EXPECT_EQ(popup(), "You have played for 70 min and staked ₹120 this session");
}

TEST_F(Reminder, TheSheetRefusesWhatIsNoWholeNumberAndClearsWithEmpty)
{
    t.store->set_int(mine("PlayDailyLimit"), 500);
    t.load("Lobby");
    auto* limits = t.app.screen().find<PlayLimits>();
    limits->OpenLimits();
    EXPECT_EQ(limits->DailyLimitInput->text(), "500");
    EXPECT_EQ(limits->PlayLimitsStatus->text(), "₹0 of your ₹500 daily limit staked today");

    limits->DailyLimitInput->set_text("-");
    limits->SaveLimits();
    EXPECT_EQ(popup(), "Enter the daily limit as a whole number of rupees");
    EXPECT_EQ(t.store->get_int(mine("PlayDailyLimit")), 500);

    limits->DailyLimitInput->set_text("");
    limits->SaveLimits();
    EXPECT_EQ(t.store->get_int(mine("PlayDailyLimit")), 0);
    EXPECT_EQ(limits->PlayLimitsStatus->text(), "₹0 staked today; no daily limit");
}

}

namespace {

// The whole lobby, entered as a sign-in enters it: the profile of one player stored, then the screen loaded.
class PlayersOnOneMachine : public testing::Test {
protected:
    PlayLimits& sign_in(const std::string& mobile, const std::string& userid)
    {
        AllResonseData profile {};
        profile.status = 1;
        profile.vertoken = "tok-" + userid;
        profile.mobile = mobile;
        profile.userid = userid;
        StoreProfile(profile);
        t.load("Lobby");
        auto* limits = t.app.screen().find<PlayLimits>();
        limits->OpenLimits();
        return *limits;
    }
    void log_out()
    {
        t.app.screen().find<LogoutManager>()->Logout();
        t.frames(1);
    }
    test_support::TestApp t { test_support::real_assets(), at(12, 0) };
};

// After log-out, the next player to sign in (a new registration, a guest) sees none of the first player's limits or
// stake, and the first player finds them again.
TEST_F(PlayersOnOneMachine, EachKeepsTheirOwnLimitsAndStake)
{
    PlayLimits& first = sign_in("9876543210", "1");
    first.DailyLimitInput->set_text("100");
    first.ReminderMinutesInput->set_text("30");
    first.SaveLimits();
    PlayLimits::accepted(t.app.screen(), 81);
    ASSERT_EQ(first.PlayLimitsStatus->text(), "₹81 of your ₹100 daily limit staked today");
    log_out();

    struct Case {
        const char* who;
        const char* mobile;
        const char* userid;
        const char* limit;
        const char* minutes;
        const char* status;
        bool refused; // a stake of 50
    };
    const Case cases[] = {
        { "a new registration", "9123456780", "2", "", "", "₹0 staked today; no daily limit", false },
        { "a guest", "", "3", "", "", "₹0 staked today; no daily limit", false },
        { "the first player again", "9876543210", "1", "100", "30", "₹81 of your ₹100 daily limit staked today", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        PlayLimits& limits = sign_in(c.mobile, c.userid);
        EXPECT_EQ(limits.DailyLimitInput->text(), c.limit);
        EXPECT_EQ(limits.ReminderMinutesInput->text(), c.minutes);
        EXPECT_EQ(limits.PlayLimitsStatus->text(), c.status);
        EXPECT_EQ(PlayLimits::refusal(50).has_value(), c.refused);
        log_out();
    }
}

TEST_F(PlayersOnOneMachine, ValuesStoredBeforeThemGoToThePlayerSignedIn)
{
    t.store->set_int("PlayDailyLimit", 300);
    t.store->set_string("PlayStakeDay", "2026-12-22");
    t.store->set_int("PlayStakeToday", 40);
    t.store->set_int("PlayReminderMinutes", 15);
    EXPECT_EQ(sign_in("9876543210", "1").PlayLimitsStatus->text(), "₹40 of your ₹300 daily limit staked today");
    for (const char* name : { "PlayDailyLimit", "PlayStakeDay", "PlayStakeToday", "PlayReminderMinutes" })
        EXPECT_FALSE(t.store->has_key(name)) << name;
    EXPECT_EQ(t.store->get_int("PlayReminderMinutes.9876543210"), 15);
    log_out();
    EXPECT_EQ(sign_in("9123456780", "2").PlayLimitsStatus->text(), "₹0 staked today; no daily limit");
}

}
