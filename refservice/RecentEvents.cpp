// A key keeps at most `limit` events, and keys with none inside the window are swept out once a window, so memory
// follows the keys active lately and not every key ever seen.
#include "refservice/RecentEvents.h"

#include <algorithm>

namespace refservice {

bool RecentEvents::take(const std::string& key, std::int64_t now, int limit)
{
    const std::lock_guard lock(m_mutex);
    forget_old(now);
    std::deque<std::int64_t>& events = m_events[key];
    while (!events.empty() && events.front() <= now - m_window)
        events.pop_front();
    if (static_cast<std::int64_t>(events.size()) >= limit)
        return false;
    events.push_back(now);
    return true;
}

void RecentEvents::give_back(const std::string& key, std::int64_t at)
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_events.find(key);
    if (found == m_events.end())
        return;
    std::deque<std::int64_t>& events = found->second;
    if (const auto event = std::find(events.begin(), events.end(), at); event != events.end())
        events.erase(event);
}

void RecentEvents::clear(const std::string& key)
{
    const std::lock_guard lock(m_mutex);
    m_events.erase(key);
}

void RecentEvents::forget_old(std::int64_t now)
{
    if (now - m_swept_at < m_window)
        return;
    m_swept_at = now;
    std::erase_if(
        m_events, [&](const auto& entry) { return entry.second.empty() || entry.second.back() <= now - m_window; });
}

} // namespace refservice
