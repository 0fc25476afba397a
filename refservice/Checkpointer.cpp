// A passive checkpoint on its own connection whenever the writer's commit leaves a long log.
#include "refservice/Checkpointer.h"

#include "refservice/Database.h"

#include <sqlite3.h>

namespace refservice {

Checkpointer::Checkpointer(const std::filesystem::path& file, sqlite3* writer) : m_file(file)
{
    sqlite3_wal_autocheckpoint(writer, 0);
    sqlite3_wal_hook(writer, &Checkpointer::on_commit, this);
    m_thread = std::thread([this] { work(); });
}

Checkpointer::~Checkpointer()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wanted.notify_one();
    m_thread.join();
}

int Checkpointer::on_commit(void* self, sqlite3*, const char*, int pages)
{
    if (pages >= threshold_pages) {
        auto* checkpointer = static_cast<Checkpointer*>(self);
        {
            const std::lock_guard lock(checkpointer->m_mutex);
            checkpointer->m_due = true;
        }
        checkpointer->m_wanted.notify_one();
    }
    return SQLITE_OK;
}

void Checkpointer::work()
{
    block_signals_on_this_thread();
    std::unique_ptr<Connection> connection;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wanted.wait(lock, [this] { return m_stopping || m_due; });
        if (m_stopping)
            return;
        m_due = false;
        lock.unlock();
        try {
            if (!connection)
                connection = std::make_unique<Connection>(m_file, Connection::Access::read_write);
            // A busy or failed checkpoint is tried again after the next long commit; the log stays whole meanwhile.
            sqlite3_wal_checkpoint_v2(connection->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        } catch (const DatabaseError&) {
        }
        lock.lock();
    }
}

} // namespace refservice
