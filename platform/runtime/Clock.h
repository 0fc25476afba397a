// The injectable clock: monotonic seconds and the local date-time, real or virtual.
#pragma once

#include <chrono>

namespace platform {

// Local wall time as the player's device reads it, with no time zone attached.
using LocalTime = std::chrono::local_time<std::chrono::seconds>;

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary start; never goes back.
    virtual double now() const = 0;
    // The device's local date and time now.
    virtual LocalTime local_now() const = 0;
};

// The machine's clocks: steady time, and the local time of the process's time zone.
class RealClock final : public Clock {
public:
    double now() const override;
    LocalTime local_now() const override;
};

// A clock that moves only when told: tests and the headless driver run on it.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(LocalTime local_start);
    double now() const override { return m_now; }
    LocalTime local_now() const override;
    void advance(double seconds) { m_now += seconds; }
    // Sets the local date-time without moving monotonic time.
    void set_local(LocalTime local);

private:
    double m_now = 0;
    double m_local_set_at = 0;
    LocalTime m_local_start;
};

}
