// The log's syncs, taken off the writer's thread.
#include "refservice/LogSyncer.h"

#include "refservice/Database.h"

#include <pthread.h>
#include <sqlite3.h>

#include <utility>

namespace refservice {

LogSyncer::LogSyncer(const std::filesystem::path& store_file)
    : m_log_path(store_file.string() + "-wal"), m_vfs(sqlite3_vfs_find(nullptr))
{
    if (!m_vfs)
        throw DatabaseError("no SQLite file layer to sync the log with");
    m_file_storage = std::make_unique<char[]>(static_cast<std::size_t>(m_vfs->szOsFile));
    m_thread = std::thread([this] { work(); });
}

LogSyncer::~LogSyncer()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_handed.notify_one();
    m_thread.join();
    if (m_file)
        m_file->pMethods->xClose(m_file);
}

void LogSyncer::hand_over(Release release)
{
    {
        const std::lock_guard lock(m_mutex);
        m_waiting.push_back(std::move(release));
    }
    m_handed.notify_one();
}

// The sync goes through SQLite's own file layer on a handle of its own, so it is the sync SQLite would do, and a
// file layer put in front of it (the tests watch syncs that way) sees it.
void LogSyncer::sync_log()
{
    if (!m_file) {
        auto* file = reinterpret_cast<sqlite3_file*>(m_file_storage.get());
        int opened_flags = 0;
        if (m_vfs->xOpen(m_vfs, m_log_path.c_str(), file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_WAL, &opened_flags)
            != SQLITE_OK)
            throw DatabaseError("cannot open " + m_log_path + " to sync it");
        m_file = file;
    }
    if (m_file->pMethods->xSync(m_file, SQLITE_SYNC_NORMAL) != SQLITE_OK)
        throw DatabaseError("cannot sync " + m_log_path);
}

void LogSyncer::work()
{
    block_signals_on_this_thread();
    pthread_setname_np(pthread_self(), "store-sync");
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_handed.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
        if (m_waiting.empty())
            return;
        // Everything handed over so far was committed before this sync begins, so this one sync covers it all.
        std::vector<Release> released = std::exchange(m_waiting, {});
        lock.unlock();
        std::exception_ptr failure;
        try {
            sync_log();
        } catch (...) {
            failure = std::current_exception();
        }
        for (Release& release : released)
            release(failure);
        lock.lock();
    }
}

} // namespace refservice
