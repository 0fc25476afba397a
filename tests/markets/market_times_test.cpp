// Market times against the local clock: the state a market row shows and the draws a market still offers.
#include "markets/MarketTimes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono;
using markets::Draws;
using markets::RowState;

// 2026-12-22 at the given time of day.
platform::LocalTime at(int hour, int minute, int second = 0)
{
    return local_days { year { 2026 } / December / 22 } + hours { hour } + minutes { minute } + seconds { second };
}

TEST(MarketRowState, ByCloseTimeAgainstNow)
{
    struct Case {
        const char* closetime;
        platform::LocalTime now;
        RowState state;
    };
    const Case cases[] = {
        { "22:30", at(21, 0), RowState::running },
        { "22:30", at(22, 31), RowState::closed },
        { "22:30:00", at(22, 30), RowState::closed }, // equal to the second is no longer running
        { "22:30:01", at(22, 30), RowState::running },
        { "10:30 PM", at(21, 0), RowState::running },
        { "11:00 AM", at(11, 0, 1), RowState::closed },
        { "2026-12-23 09:00", at(23, 0), RowState::running }, // a date of tomorrow
        { "2026-12-21 23:59", at(0, 1), RowState::closed },
        { "22-12-2026 18:00", at(17, 59), RowState::running },
        { "closed", at(12, 0), RowState::invalid },
        { "", at(12, 0), RowState::invalid },
        { "25:00", at(12, 0), RowState::invalid },
    };
    // An open time of midnight never comes after a close time of the same day, so only the close time decides.
    for (const Case& c : cases)
        EXPECT_EQ(markets::row_state("00:00", c.closetime, c.now), c.state) << c.closetime;
}

TEST(MarketDraws, OpenTimeThenCloseTimeDecide)
{
    struct Case {
        const char* opentime;
        const char* closetime;
        platform::LocalTime now;
        Draws draws;
    };
    const Case cases[] = {
        { "15:00", "17:00", at(14, 0), Draws::both },
        { "15:00", "17:00", at(16, 0), Draws::close_only },
        { "15:00", "17:00", at(15, 0), Draws::close_only },
        { "15:00", "17:00", at(17, 0), Draws::none },
        { "3:00 PM", "5:00 PM", at(14, 59, 59), Draws::both },
        { "soon", "17:00", at(9, 0), Draws::close_only }, // an open time that does not read counts as past
        { "15:00", "later", at(16, 0), Draws::none },
        { "soon", "later", at(9, 0), Draws::none },
    };
    for (const Case& c : cases)
        EXPECT_EQ(markets::draws_left(c.opentime, c.closetime, c.now), c.draws) << c.opentime << " - " << c.closetime;
}

// A market open from 11:00 PM to 01:00 AM closes on the day after it opens; the draw whose open is nearest to now
// counts, so last night's draw is still running after midnight and tonight's takes over at 11:00 AM.
TEST(MarketDraws, MarketClosingAfterMidnight)
{
    struct Case {
        const char* opentime;
        const char* closetime;
        platform::LocalTime now;
        Draws draws;
        RowState state;
    };
    const Case cases[] = {
        { "11:00 PM", "01:00 AM", at(22, 0), Draws::both, RowState::running },
        { "11:00 PM", "01:00 AM", at(23, 0), Draws::close_only, RowState::running },
        { "11:00 PM", "01:00 AM", at(23, 30), Draws::close_only, RowState::running },
        { "11:00 PM", "01:00 AM", at(0, 30), Draws::close_only, RowState::running },
        { "11:00 PM", "01:00 AM", at(1, 0), Draws::none, RowState::closed },
        { "11:00 PM", "01:00 AM", at(1, 30), Draws::none, RowState::closed },
        { "11:00 PM", "01:00 AM", at(10, 59), Draws::none, RowState::closed },
        { "11:00 PM", "01:00 AM", at(11, 0), Draws::both, RowState::running },
        { "11:00 PM", "01:00 AM", at(12, 0), Draws::both, RowState::running },
        { "23:30", "00:15", at(0, 10), Draws::close_only, RowState::running },
        // Close after open keeps the same-day reading, and texts with a date are taken as written.
        { "01:00 AM", "11:00 PM", at(23, 30), Draws::none, RowState::closed },
        { "2026-12-22 23:00", "2026-12-22 01:00", at(23, 30), Draws::none, RowState::closed },
        { "2026-12-22 23:00", "01:00 AM", at(23, 30), Draws::none, RowState::closed },
        { "soon", "01:00 AM", at(0, 30), Draws::close_only, RowState::running },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.opentime) + " - " + c.closetime);
        EXPECT_EQ(markets::draws_left(c.opentime, c.closetime, c.now), c.draws);
        EXPECT_EQ(markets::row_state(c.opentime, c.closetime, c.now), c.state);
    }
}

}
