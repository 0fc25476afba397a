// Threads started on demand up to a limit, reused across connections.
#include "refservice/ConnectionThreads.h"

#include <pthread.h>

namespace refservice {

// Runs queued connection tasks on threads that are started as needed and then kept, with one mutex
// guarding the queue, the idle count and the stop flag.
ConnectionThreads::~ConnectionThreads()
{
    shutdown();
}

void ConnectionThreads::enqueue(std::function<void()> task)
{
    const std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
    // A notified thread still counts as idle until it holds the lock, so idle threads are compared
    // with queued tasks: one idle thread and two tasks start another thread.
    if (m_idle < m_tasks.size() && m_threads.size() < m_limit)
        m_threads.emplace_back([this] { work(); });
    else
        m_ready.notify_one();
}

void ConnectionThreads::shutdown()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_ready.notify_all();
    for (std::thread& thread : m_threads)
        if (thread.joinable())
            thread.join();
}

void ConnectionThreads::work()
{
    pthread_setname_np(pthread_self(), "service-conn");
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idle;
        m_ready.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
        --m_idle;
        // Stopping ends a thread only once the queue is empty, so tasks already queued still run.
        if (m_tasks.empty())
            return;
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        lock.unlock();
        task();
        lock.lock();
    }
}

} // namespace refservice
