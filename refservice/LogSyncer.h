// Syncs the write-ahead log for groups the writer has committed, on a thread of its own, and only then lets
// their callers go: the writer runs the next group while the disk makes the last one durable.
//
// The writer commits with synchronous=NORMAL, which writes a group's log frames but does not sync them; it then
// hands the group here. One sync started after a group's commit returned covers every frame that group wrote,
// so each sync releases every group committed before it began. A log started over by a checkpoint loses none of
// them: SQLite syncs the log and the store before it copies one into the other and starts the log again.
#pragma once

#include <condition_variable>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct sqlite3_file;
struct sqlite3_vfs;

namespace refservice {

class LogSyncer {
public:
    // Called once a group's log is on disk, or with the failure of its sync.
    using Release = std::function<void(std::exception_ptr failure)>;

    explicit LogSyncer(const std::filesystem::path& store_file);
    LogSyncer(const LogSyncer&) = delete;
    LogSyncer& operator=(const LogSyncer&) = delete;
    // Syncs and releases what is still handed over, then stops.
    ~LogSyncer();

    void hand_over(Release release);

private:
    void work();
    void sync_log();

    std::string m_log_path; // kept for the file layer, which holds on to the name while the file is open
    sqlite3_vfs* m_vfs = nullptr;
    std::unique_ptr<char[]> m_file_storage;
    sqlite3_file* m_file = nullptr;

    std::mutex m_mutex;
    std::condition_variable m_handed;
    std::vector<Release> m_waiting;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace refservice
