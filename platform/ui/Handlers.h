// Change handlers of a node, each held by a subscription that takes it out again when the subscriber goes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

// One handler in a node's list: destroying or resetting the subscription takes the handler out. Either may go
// first: a node removed with its row leaves its subscriptions holding nothing.
class Subscription {
public:
    Subscription() = default;
    Subscription(Subscription&& other) noexcept : m_remove(std::exchange(other.m_remove, {})) { }
    Subscription& operator=(Subscription&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_remove = std::exchange(other.m_remove, {});
        }
        return *this;
    }
    ~Subscription() { reset(); }

    void reset()
    {
        if (auto remove = std::exchange(m_remove, {}))
            remove();
    }

private:
    template<class>
    friend class Handlers;
    explicit Subscription(std::function<void()> remove) : m_remove(std::move(remove)) { }
    std::function<void()> m_remove;
};

template<class Argument>
class Handlers {
public:
    [[nodiscard]] Subscription add(std::function<void(Argument)> handler)
    {
        // Made at the first handler: most nodes never get one.
        if (!m_list)
            m_list = std::make_shared<List>();
        const std::uint64_t id = ++m_list->last_id;
        m_list->entries.push_back({ id, std::move(handler) });
        return Subscription([list = std::weak_ptr<List>(m_list), id] {
            if (auto held = list.lock())
                std::erase_if(held->entries, [id](const Entry& entry) { return entry.id == id; });
        });
    }

    // Runs every handler. Copied first: a handler may add or remove handlers, which counts from the next run.
    void run(Argument argument) const
    {
        if (!m_list)
            return;
        auto entries = m_list->entries;
        for (auto& entry : entries)
            entry.handler(argument);
    }

private:
    struct Entry {
        std::uint64_t id;
        std::function<void(Argument)> handler;
    };
    struct List {
        std::vector<Entry> entries;
        std::uint64_t last_id = 0;
    };
    std::shared_ptr<List> m_list;
};

}
