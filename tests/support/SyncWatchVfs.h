// A SQLite file layer for tests that passes every call to the default one and tells whether the write-ahead log
// holds bytes written since its last sync, so a test can see whether a commit was on disk when it returned.
#pragma once

#include <atomic>

namespace test_support {

class SyncWatchVfs {
public:
    // Installed as the default file layer for as long as the object lives; connections opened meanwhile use it.
    SyncWatchVfs();
    SyncWatchVfs(const SyncWatchVfs&) = delete;
    SyncWatchVfs& operator=(const SyncWatchVfs&) = delete;
    ~SyncWatchVfs();

    // Whether a write to the log has not been followed by a sync of it yet, through any handle: a sync of one
    // handle makes the whole file durable.
    bool log_has_unsynced_writes() const { return s_log_writes_synced.load() < s_log_writes.load(); }
    int log_syncs() const { return s_log_syncs.load(); }

    static std::atomic<long> s_log_writes;
    static std::atomic<long> s_log_writes_synced;
    static std::atomic<int> s_log_syncs;
};

} // namespace test_support
