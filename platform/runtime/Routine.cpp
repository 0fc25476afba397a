// Routines, their scopes and the time awaiters.
#include "platform/runtime/Routine.h"

#include "platform/log/Log.h"

#include <exception>
#include <string>
#include <vector>

namespace platform {

void Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> handle) noexcept
{
    // The frame is suspended here, so it may be destroyed from inside its own final step.
    promise_type& promise = handle.promise();
    if (promise.scope)
        promise.scope->forget(promise.id);
    handle.destroy();
}

void Routine::promise_type::unhandled_exception()
{
    try {
        throw;
    } catch (const std::exception& e) {
        log::error(std::string("Routine ended by an exception: ") + e.what());
    } catch (...) {
        log::error("Routine ended by an unknown exception");
    }
}

Scope::Scope(Scheduler& scheduler) : m_scheduler(scheduler) { }

Scope::~Scope()
{
    for (Scheduler::EntryId id : m_calls)
        m_scheduler.cancel(id);
    // Destroying a routine may not start another one here, but take the map first all the same.
    auto routines = std::move(m_routines);
    m_routines.clear();
    for (auto& [id, handle] : routines) {
        handle.promise().scope = nullptr;
        handle.destroy();
    }
}

void Scope::start(Routine routine)
{
    Routine::Handle handle = std::exchange(routine.m_handle, nullptr);
    std::uint64_t id = m_next_id++;
    handle.promise().scope = this;
    handle.promise().id = id;
    m_routines.emplace(id, handle);
    handle.resume();
}

void Scope::call_later(double seconds, std::function<void()> fn)
{
    // The entry id is known only after adding, so the callback finds its own entry through a shared slot.
    auto slot = std::make_shared<Scheduler::EntryId>(0);
    Scheduler::EntryId id = m_scheduler.add_timer(seconds, [this, slot, fn = std::move(fn)] {
        m_calls.erase(*slot);
        fn();
    });
    *slot = id;
    m_calls.insert(id);
}

void Scope::forget(std::uint64_t id)
{
    m_routines.erase(id);
}

wait_seconds::~wait_seconds()
{
    if (m_scheduler)
        m_scheduler->cancel(m_entry);
}

void wait_seconds::await_suspend(Routine::Handle handle)
{
    m_scheduler = &scope_of(handle).scheduler();
    m_entry = m_scheduler->add_timer(m_seconds, [this, handle] {
        m_scheduler = nullptr;
        handle.resume();
    });
}

next_frame::~next_frame()
{
    if (m_scheduler)
        m_scheduler->cancel(m_entry);
}

void next_frame::await_suspend(Routine::Handle handle)
{
    m_scheduler = &scope_of(handle).scheduler();
    m_entry = m_scheduler->add_frame_waiter([this, handle](double last) {
        m_scheduler = nullptr;
        m_last_frame_seconds = last;
        handle.resume();
    });
}

}
