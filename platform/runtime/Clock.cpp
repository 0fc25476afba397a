// The real and the virtual clock.
#include "platform/runtime/Clock.h"

#include <cmath>
#include <ctime>

namespace platform {

double RealClock::now() const
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

LocalTime RealClock::local_now() const
{
    // libstdc++ 12 has no time-zone database, so the C library converts to local time.
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    return LocalTime(std::chrono::seconds(now + local.tm_gmtoff));
}

VirtualClock::VirtualClock(LocalTime local_start) : m_local_start(local_start) { }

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
