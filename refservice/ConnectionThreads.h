// The HTTP server's task queue: a thread for every open connection, started when no idle one is waiting.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace refservice {

// The HTTP library serves a connection on one thread for as long as it is kept alive, so a fixed pool is held by
// idle connections and leaves later ones unanswered. Here a connection waits only when `limit` threads are busy;
// threads that finish a connection wait for the next one instead of ending.
class ConnectionThreads : public httplib::TaskQueue {
public:
    explicit ConnectionThreads(std::size_t limit) : m_limit(limit) { }
    ~ConnectionThreads() override;

    void enqueue(std::function<void()> task) override;
    void shutdown() override;

private:
    void work();

    const std::size_t m_limit;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::thread> m_threads;
    std::size_t m_idle = 0;
    bool m_stopping = false;
};

} // namespace refservice
