// A passive checkpoint on its own connection whenever the writer's commit leaves a long log, and the writer's
// restart of the log once that copy is done.
#include "refservice/Checkpointer.h"

#include "refservice/Database.h"

#include <pthread.h>
#include <sqlite3.h>

namespace refservice {

namespace {

// Readers that still use the log when the writer would start it over are waited for this long at most; a reader
// that takes longer only delays the restart to the next long log, never the writer.
constexpr int reader_wait_ms = 10;

} // namespace

Checkpointer::Checkpointer(const std::filesystem::path& file, sqlite3* writer) : m_file(file), m_writer(writer)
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

void Checkpointer::restart_log_if_due()
{
    if (m_phase.load() == Phase::copying && m_log_pages.load() >= limit_pages) {
        // The disk copies slower than requests write: writes wait for the copy rather than grow the log further.
        std::unique_lock lock(m_mutex);
        m_copied.wait(lock, [this] { return m_phase.load() != Phase::copying; });
    }
    if (m_phase.load() != Phase::restart_due)
        return;
    sqlite3_busy_timeout(m_writer, reader_wait_ms);
    // A busy restart has still copied what it could; the log is started over by a later one.
    sqlite3_wal_checkpoint_v2(m_writer, "main", SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
    sqlite3_busy_timeout(m_writer, busy_timeout_ms);
    m_phase = Phase::idle;
}

int Checkpointer::on_commit(void* self, sqlite3*, const char*, int pages)
{
    auto* checkpointer = static_cast<Checkpointer*>(self);
    checkpointer->m_log_pages = pages;
    // While a copy or its restart is under way the log is long by nature; a second copy would only hold the
    // checkpoint lock that the restart needs.
    if (pages >= threshold_pages && checkpointer->m_phase.load() == Phase::idle) {
        checkpointer->m_phase = Phase::copying;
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
    pthread_setname_np(pthread_self(), "store-checkpt");
    std::unique_ptr<Connection> connection;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wanted.wait(lock, [this] { return m_stopping || m_due; });
        if (m_stopping)
            return;
        m_due = false;
        lock.unlock();
        int log_pages = 0;
        try {
            if (!connection) {
                connection = std::make_unique<Connection>(m_file, Connection::Access::read_write);
                // A connection learns that the store is in WAL mode only when it first reads it; until then a
                // checkpoint on it does nothing and says so only through the log size it reports.
                connection->execute("SELECT COUNT(*) FROM sqlite_schema");
            }
            // A busy or failed checkpoint is tried again after the next long commit; the log stays whole meanwhile.
            sqlite3_wal_checkpoint_v2(connection->handle(), "main", SQLITE_CHECKPOINT_PASSIVE, &log_pages, nullptr);
        } catch (const DatabaseError&) { }
        lock.lock();
        m_phase = log_pages >= restart_pages ? Phase::restart_due : Phase::idle;
        m_copied.notify_all();
    }
}

} // namespace refservice
