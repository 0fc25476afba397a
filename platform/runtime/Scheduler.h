// The scheduler: timers and next-frame waits of one thread's frame loop.
//
// A frame runs, in this order: input events, the network pump (which resumes routines whose replies arrived),
// fire_due_timers() (timers and delayed calls whose time has come), resume_frame_waiters() (routines waiting for
// the next frame, handed the last frame's duration), per-frame updates, a requested screen switch, drawing.
// Only the middle two steps live here; the screen host and the front ends run the others.
//
// A timer added while timers fire waits for the next frame even when already due, so a wait of 0 seconds always
// yields the frame once. Likewise a frame waiter added while timers fire (a routine woken by its timer that then
// waits for the next frame) resumes on the next frame, not later in the one it woke in. Every entry has an id,
// and whoever added it removes it on destruction; so nothing fires into an object that is gone.
#pragma once

#include "platform/runtime/Clock.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

namespace platform {

class Scheduler {
public:
    using EntryId = std::uint64_t;

    explicit Scheduler(const Clock& clock);

    const Clock& clock() const { return m_clock; }

    EntryId add_timer(double seconds_from_now, std::function<void()> fire);
    EntryId add_frame_waiter(std::function<void(double last_frame_seconds)> resume);
    void cancel(EntryId id);

    void fire_due_timers();
    void resume_frame_waiters(double last_frame_seconds);

    // The clock time of the earliest timer, for idle sleeping; nullopt when none waits.
    std::optional<double> next_due() const;
    bool has_frame_waiters() const { return !m_frame_waiters.empty(); }
    // The duration of the last frame, as its frame waiters were handed it (0 before the first frame).
    double last_frame_seconds() const { return m_last_frame_seconds; }

private:
    struct Timer {
        double due;
        std::uint64_t generation;
        std::function<void()> fire;
    };
    const Clock& m_clock;
    EntryId m_next_id = 1;
    std::uint64_t m_generation = 0;
    std::map<EntryId, Timer> m_timers;
    struct FrameWaiter {
        bool added_while_timers_fired;
        std::function<void(double)> resume;
    };
    bool m_firing_timers = false;
    std::map<EntryId, FrameWaiter> m_frame_waiters;
    double m_last_frame_seconds = 0;
};

}
