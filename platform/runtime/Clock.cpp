// The real and the virtual clock.
#include "platform/runtime/Clock.h"

#include <cmath>

namespace platform {

double RealClock::now() const
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

LocalTime RealClock::local_now() const
{
    using namespace std::chrono;
    auto local = current_zone()->to_local(floor<seconds>(system_clock::now()));
    return LocalTime(local.time_since_epoch());
}

VirtualClock::VirtualClock(LocalTime local_start)
    : m_local_start(local_start)
{
}

LocalTime VirtualClock::local_now() const
{
    return m_local_start + std::chrono::seconds(static_cast<long long>(std::floor(m_now - m_local_set_at)));
}

void VirtualClock::set_local(LocalTime local)
{
    m_local_start = local;
    m_local_set_at = m_now;
}

}
