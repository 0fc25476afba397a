// Copies the write-ahead log back into the store on a thread of its own, so that no request waits for it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

struct sqlite3;

namespace refservice {

// SQLite's own checkpoint runs inside the commit that crosses its threshold and syncs the store file there: one
// request in a few hundred waited milliseconds, and every other writer behind it. The writer's automatic
// checkpoint is turned off and this thread runs a passive checkpoint (one that never blocks a writer) whenever the
// log has grown past the same threshold.
//
// A passive copy never catches up with a writer that keeps writing, and SQLite starts the log over only once all
// of it is copied, so under steady writes the log would grow without end (and every commit would grow the file).
// So once the thread's copy finds the log past its restart length, the writer copies the frames added meanwhile
// between two groups and starts the log over; the file is then rewritten in place and stays within its limit.
class Checkpointer {
public:
    Checkpointer(const std::filesystem::path& file, sqlite3* writer);
    ~Checkpointer();
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    // Called on the writer's thread outside a transaction.
    void restart_log_if_due();

    static constexpr int threshold_pages = 1000;
    // The writer's restart waits for the sync of what it copies (about 10 ms on a busy disk), so it is done only
    // once the log has grown this long (32 MiB).
    static constexpr int restart_pages = 8192;
    // A disk that copies slower than requests write makes the writer wait for the copy past this length.
    static constexpr int limit_pages = 2 * restart_pages;

private:
    static int on_commit(void* self, sqlite3* db, const char* name, int pages);
    void work();

    // Idle until a commit leaves a long log; then this thread copies; then, if the log is still growing past
    // its bound, the writer restarts it.
    enum class Phase { idle, copying, restart_due };

    const std::filesystem::path m_file;
    sqlite3* const m_writer;
    std::atomic<Phase> m_phase { Phase::idle };
    std::atomic<int> m_log_pages { 0 };
    std::mutex m_mutex;
    std::condition_variable m_wanted;
    std::condition_variable m_copied;
    bool m_due = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace refservice
