// Routines, timers, frame waits and delayed calls on a virtual clock.
#include "platform/runtime/Routine.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using platform::next_frame;
using platform::Routine;
using platform::wait_seconds;

namespace {

// Runs routines, timers and delayed calls frame by frame on a clock that moves only when told, so
// each test can name the exact frame on which something must happen. Loop stands in for the real
// frame loop. The small coroutines below report through references to the test's own variables,
// and a platform::Scope starts them and destroys those still waiting when it ends. Variables that
// a routine or callback refers to are therefore declared so that they outlive the Scope.
constexpr double frame_seconds = 1.0 / 60.0;

// One thread's frame loop without a screen: the clock moves, then timers fire, then frame waiters resume.
struct Loop {
    platform::VirtualClock clock { platform::LocalTime {} };
    platform::Scheduler scheduler { clock };
    int frame_count = 0;

    void frame(double seconds = frame_seconds)
    {
        // Counted before anything fires, so code run during the first frame sees 1, and a result
        // of 0 would mean it ran before any frame.
        ++frame_count;
        clock.advance(seconds);
        scheduler.fire_due_timers();
        // Frame waiters get the same duration the clock has just moved by, which is what
        // next_frame hands back to a routine.
        scheduler.resume_frame_waiters(seconds);
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            frame();
    }
};

// Notes in `ended` when its routine's frame goes, whether it finished or was destroyed where it waited.
struct EndMark {
    int& ended;
    ~EndMark() { ++ended; }
};

Routine resume_after(Loop& loop, double seconds, int& resumed_at)
{
    co_await wait_seconds(seconds);
    resumed_at = loop.frame_count;
}

// The loop has no exit, so the routine ends only when its frame is destroyed; that runs the
// destructor of mark and raises ended.
Routine count_frames(std::vector<double>& durations, int& ended)
{
    EndMark mark { ended };
    for (;;) {
        double last = co_await next_frame();
        durations.push_back(last);
    }
}

Routine sleep_then_count_frames(Loop& loop, std::vector<int>& frames_seen)
{
    // Even a wait of zero suspends the routine until a frame fires timers, so the first number
    // noted is 1, not 0.
    co_await wait_seconds(0);
    frames_seen.push_back(loop.frame_count);
    co_await next_frame();
    frames_seen.push_back(loop.frame_count);
}

Routine wait_long(int& ended, bool& resumed)
{
    EndMark mark { ended };
    co_await wait_seconds(5);
    resumed = true;
}

Routine throw_after_wait(double seconds, const char* message)
{
    // The frame keeps only the pointer to the message, not a copy of the text, so callers must
    // pass text that outlives the wait, such as a literal.
    co_await wait_seconds(seconds);
    throw std::runtime_error(message);
}

Routine throw_at_once()
{
    throw std::runtime_error("before any wait");
    // Not reached, yet needed: a co_return in the body makes this a coroutine. Without it the
    // exception would leave the call itself instead of ending a routine.
    co_return;
}

Routine finish_at_once(bool& ran)
{
    ran = true;
    co_return;
}

// Pairs a wait with the frame it must end on. For 0.02 s, frame 1 brings the clock to about
// 0.0167, which is too early, and frame 2 brings it to about 0.0333, so the answer is 2.
struct WaitCase {
    double seconds;
    int resumes_on_frame;
};

class WaitSecondsOnFrames : public testing::TestWithParam<WaitCase> { };

TEST_P(WaitSecondsOnFrames, ResumesOnTheFirstFrameAtOrPastTheDueTime)
{
    Loop loop;
    platform::Scope scope(loop.scheduler);
    // Frame numbers start at 1, so -1 can only mean that the routine never resumed.
    int resumed_at = -1;
    scope.start(resume_after(loop, GetParam().seconds, resumed_at));
    // Well past the longest case, which is due on frame 150.
    loop.frames(200);
    EXPECT_EQ(resumed_at, GetParam().resumes_on_frame);
    EXPECT_EQ(scope.live_routines(), 0u);
}

// Frames of 1/60 s add up with rounding error; a wait of exactly N frames must not slip to N+1.
INSTANTIATE_TEST_SUITE_P(Seconds, WaitSecondsOnFrames,
    testing::Values(WaitCase { 0, 1 }, WaitCase { 0.01, 1 }, WaitCase { 1.0 / 60.0, 1 }, WaitCase { 0.02, 2 },
        WaitCase { 0.5, 30 }, WaitCase { 1, 60 }, WaitCase { 2.5, 150 }));

TEST(NextFrame, ResumesOncePerFrameWithTheLastFrameDuration)
{
    Loop loop;
    std::vector<double> durations;
    int ended = 0;
    {
        platform::Scope scope(loop.scheduler);
        scope.start(count_frames(durations, ended));
        // Three different durations, so that a value from a neighbouring frame or a fixed step
        // would show up in the list.
        loop.frame(0.016);
        loop.frame(0.05);
        loop.frame(0.02);
        EXPECT_EQ(durations, (std::vector<double> { 0.016, 0.05, 0.02 }));
    }
    // The routine cannot finish by itself, so this 1 comes from the Scope destroying it at the end
    // of the block.
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(loop.scheduler.has_frame_waiters());
}

TEST(NextFrame, WaitedFromATimerResumesOnTheFollowingFrame)
{
    Loop loop;
    platform::Scope scope(loop.scheduler);
    std::vector<int> frames_seen;
    scope.start(sleep_then_count_frames(loop, frames_seen));
    loop.frames(3);
    // The timer resumes the routine in the first half of frame 1, where it starts to wait for a
    // frame. The waiters of frame 1 are resumed right after that, and it must not be among them,
    // so the second number is 2.
    EXPECT_EQ(frames_seen, (std::vector<int> { 1, 2 }));
}

TEST(Timers, DueInTheSameFrameFireByDueTimeThenByCreation)
{
    Loop loop;
    std::vector<std::string> fired;
    // All three fall due within one frame of about 0.0167 s. Due time decides first, which puts
    // 0.005 ahead, and the two timers at 0.010 keep the order in which they were added.
    loop.scheduler.add_timer(0.010, [&] { fired.push_back("late"); });
    loop.scheduler.add_timer(0.005, [&] { fired.push_back("early"); });
    loop.scheduler.add_timer(0.010, [&] { fired.push_back("late, second"); });
    loop.frame();
    EXPECT_EQ(fired, (std::vector<std::string> { "early", "late", "late, second" }));
    EXPECT_FALSE(loop.scheduler.next_due());
}

TEST(Timers, CancelledByAnEarlierTimerOfTheSameFrameDoesNotFire)
{
    Loop loop;
    bool second_fired = false;
    platform::Scheduler::EntryId second = 0;
    // Captures second by reference, because the id is known only after the next line; when the
    // timer fires it reads the real id, not 0.
    loop.scheduler.add_timer(0, [&] { loop.scheduler.cancel(second); });
    second = loop.scheduler.add_timer(0, [&] { second_fired = true; });
    loop.frame();
    EXPECT_FALSE(second_fired);
}

TEST(DelayedCalls, RunOnceAfterTheirDelay)
{
    Loop loop;
    platform::Scope scope(loop.scheduler);
    std::vector<int> calls;
    scope.call_later(0.5, [&] { calls.push_back(loop.frame_count); });
    // Half a second is 30 frames; the 70 frames after that would reveal a call that repeats.
    loop.frames(100);
    EXPECT_EQ(calls, (std::vector<int> { 30 }));
}

TEST(DelayedCalls, AddedByADelayedCallWaitForTheNextFrame)
{
    Loop loop;
    platform::Scope scope(loop.scheduler);
    std::vector<int> calls;
    scope.call_later(0, [&] {
        calls.push_back(loop.frame_count);
        // Already due when it is added, since the clock stands still within a frame. It must still
        // wait for frame 2, or a call that keeps adding itself with no delay would never let the
        // frame end.
        scope.call_later(0, [&] { calls.push_back(loop.frame_count); });
    });
    loop.frames(3);
    EXPECT_EQ(calls, (std::vector<int> { 1, 2 }));
}

TEST(DelayedCalls, NeverRunOnceTheirScopeHasEnded)
{
    Loop loop;
    bool called = false;
    {
        platform::Scope scope(loop.scheduler);
        scope.call_later(0.1, [&] { called = true; });
    }
    // The scheduler must hold no timer any more, not merely one whose call does nothing.
    EXPECT_FALSE(loop.scheduler.next_due());
    // Twenty frames are about 0.33 s, past the 0.1 s delay.
    loop.frames(20);
    EXPECT_FALSE(called);
}

TEST(ScopeEnd, DestroysEveryRoutineWhereItWaitsAndNoneResumes)
{
    Loop loop;
    int ended = 0;
    bool resumed = false;
    std::vector<double> durations;
    {
        platform::Scope scope(loop.scheduler);
        scope.start(wait_long(ended, resumed));
        scope.start(count_frames(durations, ended));
        loop.frames(2);
        EXPECT_EQ(scope.live_routines(), 2u);
    }
    EXPECT_EQ(ended, 2);
    EXPECT_FALSE(loop.scheduler.next_due());
    EXPECT_FALSE(loop.scheduler.has_frame_waiters());
    // About 6.7 s, so the 5 s wait would have ended here had its routine survived.
    loop.frames(400);
    EXPECT_FALSE(resumed);
    EXPECT_EQ(durations.size(), 2u);
}

TEST(ScopeEnd, FinishedRoutinesLeaveTheScope)
{
    Loop loop;
    platform::Scope scope(loop.scheduler);
    bool ran = false;
    scope.start(finish_at_once(ran));
    EXPECT_TRUE(ran);
    EXPECT_EQ(scope.live_routines(), 0u);
}

TEST(RoutineExceptions, EndOnlyTheirRoutineWithAnErrorLine)
{
    // Declared first and so destroyed last, which keeps capturing until the scope and the loop are
    // gone.
    test_support::CapturedLog log;
    Loop loop;
    platform::Scope scope(loop.scheduler);
    std::vector<double> durations;
    int ended = 0;
    scope.start(count_frames(durations, ended));
    scope.start(throw_at_once());
    scope.start(throw_after_wait(0.1, "boom"));
    // Ten frames are about 0.167 s, enough for the 0.1 s wait to end in its exception.
    loop.frames(10);
    // Only the frame counter is left; it went on through all ten frames although two routines
    // beside it threw.
    EXPECT_EQ(scope.live_routines(), 1u);
    EXPECT_EQ(durations.size(), 10u);
    EXPECT_EQ(log.lines,
        (std::vector<test_support::CapturedLine> {
            { platform::log::Level::error, "Routine ended by an exception: before any wait" },
            { platform::log::Level::error, "Routine ended by an exception: boom" },
        }));
}

TEST(VirtualClock, LocalTimeMovesWithTheClockAndCanBeSet)
{
    using namespace std::chrono;
    platform::LocalTime start { local_days { year(2026) / 12 / 22 }.time_since_epoch() + hours(9) };
    platform::VirtualClock clock(start);
    clock.advance(90.5);
    // Local time moves in whole seconds here: 90.5 s on the clock shows as 90.
    EXPECT_EQ(clock.local_now(), start + seconds(90));
    platform::LocalTime evening = start + hours(12);
    clock.set_local(evening);
    // Setting the local time leaves the running clock alone, so timers measured against it do not
    // jump.
    EXPECT_DOUBLE_EQ(clock.now(), 90.5);
    clock.advance(1);
    // Local time now counts from the moment it was set, so one more second gives evening plus 1,
    // not plus 91.
    EXPECT_EQ(clock.local_now(), evening + seconds(1));
}

}
