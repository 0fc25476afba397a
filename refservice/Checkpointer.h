// Copies the write-ahead log back into the store on a thread of its own, so that no request waits for it.
#pragma once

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
class Checkpointer {
public:
    Checkpointer(const std::filesystem::path& file, sqlite3* writer);
    ~Checkpointer();
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

private:
    static int on_commit(void* self, sqlite3* db, const char* name, int pages);
    void work();

    static constexpr int threshold_pages = 1000;

    const std::filesystem::path m_file;
    std::mutex m_mutex;
    std::condition_variable m_wanted;
    bool m_due = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace refservice
