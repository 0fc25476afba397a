// Countdowns to a market's next cut-off: the text at given clocks, the row turning at the cut-off without a
// reload, the one-second ticks only while the list is on screen, and the setting that turns them off.
#include "markets/MarketCountdown.h"
#include "markets/MarketGet.h"
#include "service/Extras.h"
#include "tests/support/LobbyFixture.h"

namespace {

using markets_test::at;

// The helpers are called directly here, with no lobby loaded, so each row of the table depends
// only on the two time texts and the clock. A time that has been reached counts as past: at
// 10:00:00 sharp the countdown has already moved on to the close, and at 11:00:00 there is none.
TEST(Countdown, TimeLeftToTheNextCutOffFollowsTheDrawTimes)
{
    struct Case {
        const char* opentime;
        const char* closetime;
        platform::LocalTime now;
        const char* shown; // "" when nothing counts down
    };
    // For the first row, 8:47:55 to 10:00:00 is 1:12:05. Hours carry no leading zero, while
    // minutes and seconds always take two digits. A close time that does not read still allows a
    // countdown to the opening, but nothing after it.
    const Case cases[] = {
        { "10:00", "11:00", at(8, 47, 55), "Open closes in 1:12:05" },
        { "10:00", "11:00", at(10, 0, 0), "Close closes in 1:00:00" },
        { "10:00", "11:00", at(10, 55, 50), "Close closes in 0:04:10" },
        { "10:00", "11:00", at(11, 0, 0), "" },
        { "10:00 AM", "11:00 AM", at(9, 59, 59), "Open closes in 0:00:01" },
        // Closes after midnight: tonight's draw before and after midnight, last night's once it is over.
        { "22:00", "02:00", at(21, 0, 0), "Open closes in 1:00:00" },
        { "22:00", "02:00", at(23, 30, 0), "Close closes in 2:30:00" },
        { "22:00", "02:00", at(1, 15, 0), "Close closes in 0:45:00" },
        { "22:00", "02:00", at(2, 0, 0), "" },
        { "10:00", "whenever", at(9, 0, 0), "Open closes in 1:00:00" },
        { "10:00", "whenever", at(10, 30, 0), "" },
    };
    for (const Case& c : cases) {
        auto cutoff = markets::next_cutoff(c.opentime, c.closetime, c.now);
        EXPECT_EQ(cutoff ? markets::countdown_text(*cutoff) : "", c.shown) << c.opentime << " - " << c.closetime;
        // A row counts down exactly while its state is running or its open draw is still to come.
        if (markets::row_state(c.opentime, c.closetime, c.now) == markets::RowState::running) {
            // Checked in one direction only: a running row must have a cut-off, but a cut-off does
            // not require a running row, since a market can count down to its opening as well.
            EXPECT_TRUE(cutoff) << c.opentime << " - " << c.closetime;
        }
    }
}

class Countdowns : public markets_test::Lobby {
protected:
    static constexpr const char* one_market
        = R"([{"id": 1, "marketname": "KALYAN", "result": "", "opentime": "10:00", "closetime": "11:00"}])";

    // Looked up again on each call, so the helpers built on it keep no reference to a row across a
    // load.
    platform::Node& market() { return row("MarketContainer", 0); }
    std::string countdown() { return market().find("MarketCountdown")->text(); }
    std::string state() { return market().text_labels()[1]->text(); }
    platform::Color label_of(const std::string& button) { return market().find(button)->children()[0]->color; }
    // Any pending timer counts, not just the countdown's, so the tests advance the client before
    // they ask.
    bool ticking() { return app.scheduler().next_due().has_value(); }
};

TEST_F(Countdowns, TheRowTurnsAtEachCutOffWithoutAReload)
{
    const platform::Color white { 1, 1, 1, 1 };
    const platform::Color spent { 0x4B / 255.0f, 0x55 / 255.0f, 0x63 / 255.0f, 1 };
    clock.set_local(at(9, 59, 58));
    load(one_market);
    EXPECT_EQ(countdown(), "Open closes in 0:00:02");
    EXPECT_EQ(
        market().find("MarketCountdown")->color, (platform::Color { 0xF5 / 255.0f, 0x9E / 255.0f, 0x0B / 255.0f, 1 }));
    EXPECT_EQ(label_of("OpenDraw"), white);

    // Three seconds from 9:59:58 lead to 10:00:01, one second into the close draw's hour, hence
    // 0:59:59. The open button's label turns grey at the same time.
    client.advance(3);
    EXPECT_EQ(countdown(), "Close closes in 0:59:59");
    EXPECT_EQ(state(), "Market Running");
    EXPECT_EQ(label_of("OpenDraw"), spent);
    EXPECT_EQ(label_of("CloseDraw"), white);

    // Jumping the clock skips the hour between; the next tick has to read the clock anew rather
    // than count down from the last text. After 1.5 s it is past 11:00:00.
    clock.set_local(at(10, 59, 59));
    client.advance(1.5);
    EXPECT_EQ(state(), "Market Closed");
    EXPECT_EQ(market().text_labels()[1]->color, (platform::Color { 1, 0, 0, 1 }));
    EXPECT_EQ(countdown(), "");
    EXPECT_EQ(label_of("CloseDraw"), spent);
    // One row and one request prove that the changes were made to the existing row.
    EXPECT_EQ(node("MarketContainer").children().size(), 1U);
    EXPECT_EQ(http.to("market.php").size(), 1U);
    // Nothing counts down any more, so nothing wakes the frame loop for it.
    client.advance(1.5);
    EXPECT_FALSE(ticking());
}

TEST_F(Countdowns, TicksOnlyWhileTheListIsOnScreen)
{
    struct Case {
        const char* name;
        std::function<void(bool)> cover;
    };
    const Case cases[] = {
        { "list hidden", [this](bool on) { node("Markets").set_active(!on); } },
        { "opaque sheet over it",
            [this](bool on) {
                platform::Node& sheet = node("BettingNumberPanel");
                sheet.style.background = { 0, 0, 0, 1 };
                sheet.set_active(on);
            } },
        { "opaque sheet inside a part that fills the screen",
            [this](bool on) {
                // The opaque part stays active from here on, and only BettingAnkPanel is switched,
                // so the check has to consider more than the part's own flag.
                node("EnterDigitActive").style.background = { 0, 0, 0, 1 };
                node("EnterDigitActive").set_active(true);
                node("BettingAnkPanel").set_active(on);
            } },
    };
    for (const Case& c : cases) {
        clock.set_local(at(10, 30, 0));
        load(one_market);
        client.advance(1.5);
        EXPECT_TRUE(ticking()) << c.name;

        c.cover(true);
        // Two seconds are longer than one tick, so a tick already due when the list is covered can
        // run out without scheduling another.
        client.advance(2);
        EXPECT_FALSE(ticking()) << c.name;
        const std::string frozen = countdown();
        client.advance(2);
        EXPECT_EQ(countdown(), frozen) << c.name;

        c.cover(false);
        // A single frame must both refresh the text and start the ticks again. The text jumps to
        // the present time and does not resume from the frozen value.
        frames(1);
        EXPECT_EQ(countdown(), "Close closes in 0:29:55") << c.name; // 5.5 s after 10:30
        EXPECT_TRUE(ticking()) << c.name;
        c.cover(false);
    }
}

TEST_F(Countdowns, TurnedOffTheRowKeepsItsStateUntilTheNextLoad)
{
    service::extras.countdowns = false;
    clock.set_local(at(10, 59, 58));
    load(one_market);
    // This leads to 11:00:01, past both cut-offs, yet the row still says running and the open
    // label stays white: without countdowns nothing revisits a row after it is built.
    client.advance(3);
    EXPECT_EQ(countdown(), "");
    EXPECT_EQ(state(), "Market Running");
    EXPECT_EQ(label_of("OpenDraw"), (platform::Color { 1, 1, 1, 1 }));
}

}
