// A pass-through SQLite file layer that watches the write-ahead log's writes and syncs.
#include "tests/support/SyncWatchVfs.h"

#include <sqlite3.h>

#include <cstring>
#include <stdexcept>
#include <string_view>

namespace test_support {

// Counts SQLite's writes to the write-ahead log and how many of them a finished sync covers. The
// constructor copies the process's default file layer, swaps in its own open and registers the
// copy as the new default. watch_open then marks log files and gives SQLite a method table whose
// entries forward to the default layer's file. The write and sync entries also update the three
// counters, which are shared by all handles and start from zero with each new object. The
// destructor makes the original layer the default again.
std::atomic<long> SyncWatchVfs::s_log_writes { 0 };
std::atomic<long> SyncWatchVfs::s_log_writes_synced { 0 };
std::atomic<int> SyncWatchVfs::s_log_syncs { 0 };

namespace {

sqlite3_vfs* base_vfs = nullptr;
sqlite3_vfs watch_vfs;

// The wrapped file comes first, so SQLite's own pointer is ours; the default layer's file follows it.
struct WatchedFile {
    sqlite3_file file;
    // Set at open from SQLite's flags and read by watch_write and watch_sync; without it, writes
    // to the database file itself would be counted too.
    bool is_log;
    // Steps over one whole WatchedFile to the bytes behind it, which exist because the constructor
    // enlarged szOsFile.
    sqlite3_file* base() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

WatchedFile* watched(sqlite3_file* file)
{
    return reinterpret_cast<WatchedFile*>(file);
}

int watch_close(sqlite3_file* file)
{
    WatchedFile* self = watched(file);
    return self->base()->pMethods ? self->base()->pMethods->xClose(self->base()) : SQLITE_OK;
}

int watch_read(sqlite3_file* file, void* out, int amount, sqlite3_int64 offset)
{
    return watched(file)->base()->pMethods->xRead(watched(file)->base(), out, amount, offset);
}

int watch_write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
{
    WatchedFile* self = watched(file);
    const int rc = self->base()->pMethods->xWrite(self->base(), data, amount, offset);
    // A failed write adds nothing, and a successful one adds 1 whatever its size: the counter
    // holds calls, not bytes.
    if (rc == SQLITE_OK && self->is_log)
        ++SyncWatchVfs::s_log_writes;
    return rc;
}

int watch_truncate(sqlite3_file* file, sqlite3_int64 size)
{
    return watched(file)->base()->pMethods->xTruncate(watched(file)->base(), size);
}

int watch_sync(sqlite3_file* file, int flags)
{
    WatchedFile* self = watched(file);
    // What was written before the sync began is on disk once it returns; what is written meanwhile may not be.
    const long written = SyncWatchVfs::s_log_writes.load();
    const int rc = self->base()->pMethods->xSync(self->base(), flags);
    // With 5 writes counted when the sync began and 2 more during it, the synced mark becomes 5
    // against 7 written, so the log still reads as unsynced. A failed sync leaves the mark where
    // it was.
    if (rc == SQLITE_OK && self->is_log) {
        long synced = SyncWatchVfs::s_log_writes_synced.load();
        // The mark only moves up: if one sync saw 3 writes and another that saw 5 finishes first,
        // the slower one finds 5 and leaves it. A failed exchange reloads synced, so the next
        // round tests the current value.
        while (synced < written && !SyncWatchVfs::s_log_writes_synced.compare_exchange_weak(synced, written)) { }
        ++SyncWatchVfs::s_log_syncs;
    }
    return rc;
}

int watch_file_size(sqlite3_file* file, sqlite3_int64* size)
{
    return watched(file)->base()->pMethods->xFileSize(watched(file)->base(), size);
}

int watch_lock(sqlite3_file* file, int level)
{
    return watched(file)->base()->pMethods->xLock(watched(file)->base(), level);
}

int watch_unlock(sqlite3_file* file, int level)
{
    return watched(file)->base()->pMethods->xUnlock(watched(file)->base(), level);
}

int watch_check_reserved_lock(sqlite3_file* file, int* out)
{
    return watched(file)->base()->pMethods->xCheckReservedLock(watched(file)->base(), out);
}

int watch_file_control(sqlite3_file* file, int op, void* arg)
{
    return watched(file)->base()->pMethods->xFileControl(watched(file)->base(), op, arg);
}

int watch_sector_size(sqlite3_file* file)
{
    return watched(file)->base()->pMethods->xSectorSize(watched(file)->base());
}

int watch_device_characteristics(sqlite3_file* file)
{
    return watched(file)->base()->pMethods->xDeviceCharacteristics(watched(file)->base());
}

int watch_shm_map(sqlite3_file* file, int region, int size, int extend, void volatile** out)
{
    return watched(file)->base()->pMethods->xShmMap(watched(file)->base(), region, size, extend, out);
}

int watch_shm_lock(sqlite3_file* file, int offset, int count, int flags)
{
    return watched(file)->base()->pMethods->xShmLock(watched(file)->base(), offset, count, flags);
}

void watch_shm_barrier(sqlite3_file* file)
{
    watched(file)->base()->pMethods->xShmBarrier(watched(file)->base());
}

int watch_shm_unmap(sqlite3_file* file, int delete_flag)
{
    return watched(file)->base()->pMethods->xShmUnmap(watched(file)->base(), delete_flag);
}

int watch_fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out)
{
    return watched(file)->base()->pMethods->xFetch(watched(file)->base(), offset, amount, out);
}

int watch_unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page)
{
    return watched(file)->base()->pMethods->xUnfetch(watched(file)->base(), offset, page);
}

const sqlite3_io_methods watch_methods = {
    3,
    watch_close,
    watch_read,
    watch_write,
    watch_truncate,
    watch_sync,
    watch_file_size,
    watch_lock,
    watch_unlock,
    watch_check_reserved_lock,
    watch_file_control,
    watch_sector_size,
    watch_device_characteristics,
    watch_shm_map,
    watch_shm_lock,
    watch_shm_barrier,
    watch_shm_unmap,
    watch_fetch,
    watch_unfetch,
};

int watch_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags)
{
    WatchedFile* self = watched(file);
    // SQLite calls xClose even after a failed open if pMethods is set, so it stays null until the
    // default layer has succeeded.
    self->file.pMethods = nullptr;
    self->is_log = (flags & SQLITE_OPEN_WAL) != 0;
    const int rc = base_vfs->xOpen(base_vfs, name, self->base(), flags, out_flags);
    if (rc == SQLITE_OK)
        self->file.pMethods = &watch_methods;
    return rc;
}

} // namespace

SyncWatchVfs::SyncWatchVfs()
{
    base_vfs = sqlite3_vfs_find(nullptr);
    if (!base_vfs || base_vfs->iVersion < 1)
        throw std::runtime_error("no default SQLite file layer");
    // The copy keeps the default's other function pointers and its pAppData, so calls such as
    // deleting a file or checking that it exists run the default code directly.
    std::memcpy(&watch_vfs, base_vfs, sizeof watch_vfs);
    watch_vfs.zName = "sync-watch";
    // SQLite allocates this many bytes per open file: with a WatchedFile of 16 bytes and a default
    // file of 120 that is 136, and base() points at byte 16.
    watch_vfs.szOsFile = static_cast<int>(sizeof(WatchedFile)) + base_vfs->szOsFile;
    watch_vfs.xOpen = watch_open;
    watch_vfs.pNext = nullptr;
    s_log_writes = 0;
    s_log_writes_synced = 0;
    s_log_syncs = 0;
    if (sqlite3_vfs_register(&watch_vfs, 1) != SQLITE_OK)
        throw std::runtime_error("cannot register the watching file layer");
}

SyncWatchVfs::~SyncWatchVfs()
{
    sqlite3_vfs_unregister(&watch_vfs);
    // Registering a listed layer again with 1 makes it the default, whichever one took over when
    // the watching layer left the list.
    sqlite3_vfs_register(base_vfs, 1);
}

} // namespace test_support
