// Events counted per key over a sliding window, in memory: sign-in attempts and guest sign-ups per client
// address or mobile number.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace refservice {

class RecentEvents {
public:
    explicit RecentEvents(std::int64_t window_seconds) : m_window(window_seconds) { }

    // Notes an event of `key` at `now`, unless `limit` of its events fall within the window already: false then.
    bool take(const std::string& key, std::int64_t now, int limit);
    // Takes back one event of `key` noted at `at`.
    void give_back(const std::string& key, std::int64_t at);
    // Forgets every event of `key`.
    void clear(const std::string& key);

private:
    void forget_old(std::int64_t now);

    const std::int64_t m_window;
    std::mutex m_mutex;
    std::unordered_map<std::string, std::deque<std::int64_t>> m_events;
    std::int64_t m_swept_at = 0;
};

} // namespace refservice
