// Routines: C++20 coroutines that a controller starts and its scope owns.
//
// A routine runs on the frame thread from its start to its first co_await, and suspends only there: for some
// seconds (wait_seconds), for the next frame (next_frame), or for an HTTP reply (an awaiter of the service layer).
// Its Scope owns the coroutine frame. When the scope ends, because its controller is destroyed, every routine it
// owns is destroyed where it waits; destroying the frame destroys the awaiter, which unregisters itself, so
// nothing ever resumes into a dead controller. An exception that escapes a routine ends that routine only, with
// an error log line.
#pragma once

#include "platform/runtime/Scheduler.h"

#include <coroutine>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace platform {

class Scope;

class [[nodiscard]] Routine {
public:
    struct promise_type {
        Scope* scope = nullptr;
        std::uint64_t id = 0;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            void await_suspend(std::coroutine_handle<promise_type> handle) noexcept;
            void await_resume() noexcept { }
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() { }
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) { }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    Routine& operator=(Routine&&) = delete;
    ~Routine()
    {
        if (m_handle)
            m_handle.destroy();
    }

private:
    friend class Scope;
    explicit Routine(Handle handle) : m_handle(handle) { }
    Handle m_handle;
};

// Owns the routines and delayed calls of one controller.
class Scope {
public:
    explicit Scope(Scheduler& scheduler);
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope();

    Scheduler& scheduler() const { return m_scheduler; }

    // Runs the routine at once up to its first wait; from then on the scope owns it.
    void start(Routine routine);
    // Calls fn after the given seconds, unless the scope has ended by then.
    void call_later(double seconds, std::function<void()> fn);

    std::size_t live_routines() const { return m_routines.size(); }

private:
    friend struct Routine::promise_type::FinalAwaiter;
    void forget(std::uint64_t id);

    Scheduler& m_scheduler;
    std::uint64_t m_next_id = 1;
    std::map<std::uint64_t, Routine::Handle> m_routines;
    std::set<Scheduler::EntryId> m_calls;
};

// Base of every awaiter that needs its routine's scope: it reaches the scheduler through the handle.
inline Scope& scope_of(Routine::Handle handle)
{
    return *handle.promise().scope;
}

// co_await wait_seconds(s): resumes after s seconds on the frame clock (the next frame at the earliest).
class wait_seconds {
public:
    explicit wait_seconds(double seconds) : m_seconds(seconds) { }
    wait_seconds(const wait_seconds&) = delete;
    wait_seconds& operator=(const wait_seconds&) = delete;
    ~wait_seconds();
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle);
    void await_resume() noexcept { m_scheduler = nullptr; }

private:
    double m_seconds;
    Scheduler* m_scheduler = nullptr;
    Scheduler::EntryId m_entry = 0;
};

// co_await next_frame(): resumes on the next frame with the duration of the last frame in seconds.
class next_frame {
public:
    next_frame() = default;
    next_frame(const next_frame&) = delete;
    next_frame& operator=(const next_frame&) = delete;
    ~next_frame();
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle);
    double await_resume() noexcept
    {
        m_scheduler = nullptr;
        return m_last_frame_seconds;
    }

private:
    Scheduler* m_scheduler = nullptr;
    Scheduler::EntryId m_entry = 0;
    double m_last_frame_seconds = 0;
};

}
