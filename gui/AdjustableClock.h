// The machine's clock, with a local date-time that a script may move (the driver's `clock` command).
#pragma once

#include "platform/runtime/Clock.h"

namespace gui {

class AdjustableClock final : public platform::Clock {
public:
    double now() const override { return m_real.now(); }
    platform::LocalTime local_now() const override { return m_real.local_now() + m_offset; }
    void set_local(platform::LocalTime local) { m_offset = local - m_real.local_now(); }

private:
    platform::RealClock m_real;
    std::chrono::seconds m_offset { 0 };
};

}
