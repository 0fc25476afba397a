// Timers and next-frame waits.
#include "platform/runtime/Scheduler.h"

#include <cmath>
#include <map>
#include <vector>

namespace platform {

// Virtual frames of 1/60 s add up with rounding error; a timer this close to due is due.
static constexpr double due_tolerance = 1e-6;
// Due times closer than this are one moment for the order in which timers fire.
static constexpr double same_moment = 1e-3;

Scheduler::Scheduler(const Clock& clock) : m_clock(clock) { }

Scheduler::EntryId Scheduler::add_timer(double seconds_from_now, std::function<void()> fire)
{
    EntryId id = m_next_id++;
    m_timers.emplace(id, Timer { m_clock.now() + seconds_from_now, m_generation, std::move(fire) });
    return id;
}

Scheduler::EntryId Scheduler::add_frame_waiter(std::function<void(double)> resume)
{
    EntryId id = m_next_id++;
    m_frame_waiters.emplace(id, FrameWaiter { m_firing_timers, std::move(resume) });
    return id;
}

void Scheduler::cancel(EntryId id)
{
    m_timers.erase(id);
    m_frame_waiters.erase(id);
}

void Scheduler::fire_due_timers()
{
    std::uint64_t generation = m_generation++;
    double now = m_clock.now();
    // Due timers fire in the order of their due time, then of their creation. Due times that differ only by
    // rounding are one moment, so a wait of 3 s and three waits of 1 s that end together keep their creation order.
    std::multimap<long long, EntryId> due;
    for (auto& [id, timer] : m_timers) {
        if (timer.generation <= generation && timer.due <= now + due_tolerance)
            due.emplace(std::llround(timer.due / same_moment), id);
    }
    // Frame waiters added from here on belong to the next frame; the mark goes even if a call throws.
    m_firing_timers = true;
    struct Firing {
        bool& flag;
        ~Firing() { flag = false; }
    } firing { m_firing_timers };
    for (auto& [when, id] : due) {
        auto it = m_timers.find(id);
        if (it == m_timers.end())
            continue; // cancelled by an earlier timer of this frame
        auto fire = std::move(it->second.fire);
        m_timers.erase(it);
        fire();
    }
}

void Scheduler::resume_frame_waiters(double last_frame_seconds)
{
    m_last_frame_seconds = last_frame_seconds;
    std::vector<EntryId> ids;
    ids.reserve(m_frame_waiters.size());
    for (auto& [id, waiter] : m_frame_waiters) {
        if (waiter.added_while_timers_fired)
            waiter.added_while_timers_fired = false;
        else
            ids.push_back(id);
    }
    for (EntryId id : ids) {
        auto it = m_frame_waiters.find(id);
        if (it == m_frame_waiters.end())
            continue;
        auto resume = std::move(it->second.resume);
        m_frame_waiters.erase(it);
        resume(last_frame_seconds);
    }
}

std::optional<double> Scheduler::next_due() const
{
    std::optional<double> earliest;
    for (auto& [id, timer] : m_timers) {
        if (!earliest || timer.due < *earliest)
            earliest = timer.due;
    }
    return earliest;
}

}
