// The preference store's memory view and its SQLite file.
#include "platform/store/PreferenceStore.h"

#include "platform/log/Log.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace platform {
namespace {

using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

// The detail is copied into the exception before unwinding closes the database, so a message owned
// by the SQLite handle may be passed in.
[[noreturn]] void fail(const std::filesystem::path& file, std::string_view what, std::string_view detail)
{
    throw std::runtime_error(
        "preference store " + file.string() + ": " + std::string(what) + ": " + std::string(detail));
}

void exec(sqlite3* db, const std::filesystem::path& file, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string detail = message ? message : sqlite3_errmsg(db);
        // SQLite allocated this text, so it is copied first and freed here, before fail() throws.
        sqlite3_free(message);
        fail(file, sql, detail);
    }
}

Statement prepare(sqlite3* db, const std::filesystem::path& file, const char* sql)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        fail(file, sql, sqlite3_errmsg(db));
    return Statement(raw, sqlite3_finalize);
}

// Runs a statement that yields no rows; a returned row counts as a failure too. The reset is what
// lets the caller bind the next key, since SQLite refuses to bind a statement that is still
// stepped.
void step_done(sqlite3* db, const std::filesystem::path& file, sqlite3_stmt* statement)
{
    if (sqlite3_step(statement) != SQLITE_DONE)
        fail(file, sqlite3_sql(statement), sqlite3_errmsg(db));
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

// Missing directories are created one by one so that each new one is private to the player.
void create_private_dirs(const std::filesystem::path& dir)
{
    // The recursion ends at an existing directory, whose mode is left alone, or at the empty
    // parent of a bare file name.
    if (dir.empty() || std::filesystem::exists(dir))
        return;
    create_private_dirs(dir.parent_path());
    // EEXIST is accepted because another process may create the directory between the check above
    // and this call.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        fail(dir, "cannot create directory", std::strerror(errno));
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
}

void create_private_file(const std::filesystem::path& file)
{
    // O_EXCL makes the existence test and the creation one step, so an existing file keeps its
    // content and mode. A new file is empty, which SQLite opens as an empty database.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST)
            return;
        fail(file, "cannot create file", std::strerror(errno));
    }
    ::fchmod(fd, 0600);
    ::close(fd);
}

// Adapts the int-returning SQLite call to the deleter type of Database. A null handle is a
// harmless no-op.
void close_db(sqlite3* db)
{
    sqlite3_close_v2(db);
}

}

std::unique_ptr<PreferenceStore> PreferenceStore::open(const std::filesystem::path& file)
{
    create_private_dirs(file.parent_path());
    create_private_file(file);

    sqlite3* raw = nullptr;
    // Without SQLITE_OPEN_CREATE SQLite never makes the file itself, so create_private_file() must
    // have run first.
    int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // Takes ownership before rc is checked, because a failed open can still return a handle that
    // must be closed.
    Database db(raw, close_db);
    if (rc != SQLITE_OK)
        fail(file, "cannot open", raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));

    // Waits up to 2000 ms for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db.get(), 2000);
    // A rollback journal keeps the store one file at rest; FULL makes a committed save survive power loss.
    exec(db.get(), file, "PRAGMA journal_mode=DELETE");
    exec(db.get(), file, "PRAGMA synchronous=FULL");
    // The value column has no declared type, so SQLite stores text, integers and reals as they are
    // bound.
    exec(db.get(), file,
        "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)");

    std::unique_ptr<PreferenceStore> store(new PreferenceStore(file, std::move(db)));
    store->load();
    return store;
}

PreferenceStore::PreferenceStore(std::filesystem::path file, Database db) : m_file(std::move(file)), m_db(std::move(db))
{ }

PreferenceStore::~PreferenceStore()
{
    // An exception leaving a destructor would end the process. This save can also run the
    // m_on_saved callback, so whatever that captured must outlive the store.
    try {
        save();
    } catch (const std::exception& e) {
        log::error(std::string("Preference store not saved: ") + e.what());
    }
}

// Fills m_values directly instead of through set(), so loaded entries are not pending and an
// unchanged store writes nothing.
void PreferenceStore::load()
{
    Statement select = prepare(m_db.get(), m_file, "SELECT key, kind, value FROM prefs");
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        PrefEntry entry;
        auto key = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
        entry.key = key ? key : "";
        // These numbers are the file format and must match those save() binds: 0 text, 1 integer,
        // 2 real.
        switch (sqlite3_column_int(select.get(), 1)) {
        case 0: {
            entry.kind = PrefKind::text;
            auto text = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 2));
            // The byte count is asked for after the text, so it measures the UTF-8 form, and
            // embedded NULs survive.
            entry.text.assign(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(select.get(), 2)));
            break;
        }
        case 1:
            entry.kind = PrefKind::integer;
            entry.integer = static_cast<std::int32_t>(sqlite3_column_int64(select.get(), 2));
            break;
        case 2:
            entry.kind = PrefKind::real;
            entry.real = sqlite3_column_double(select.get(), 2);
            break;
        default:
            // Skips a row of unknown kind. It stays in the file, because save() touches only
            // pending keys.
            continue;
        }
        m_values.insert_or_assign(entry.key, std::move(entry));
    }
    // The loop also ends on a read error, which must not pass for a complete load.
    if (rc != SQLITE_DONE)
        fail(m_file, "cannot read", sqlite3_errmsg(m_db.get()));
}

// A kind mismatch looks like absence: after set_int("k", 5), get_string("k") gives "" while
// has_key("k") is true. The pointer holds until the key is removed.
const PrefEntry* PreferenceStore::find(std::string_view key, PrefKind kind) const
{
    auto it = m_values.find(key);
    if (it == m_values.end() || it->second.kind != kind)
        return nullptr;
    return &it->second;
}

std::string PreferenceStore::get_string(std::string_view key) const
{
    const PrefEntry* entry = find(key, PrefKind::text);
    return entry ? entry->text : std::string();
}

std::int32_t PreferenceStore::get_int(std::string_view key) const
{
    const PrefEntry* entry = find(key, PrefKind::integer);
    return entry ? entry->integer : 0;
}

float PreferenceStore::get_float(std::string_view key) const
{
    const PrefEntry* entry = find(key, PrefKind::real);
    if (!entry)
        return 0.0f;
    // A double beyond a float's range (a damaged file) has no float; converting it would be undefined.
    constexpr float infinity = std::numeric_limits<float>::infinity();
    if (std::fabs(entry->real) > std::numeric_limits<float>::max())
        return entry->real > 0 ? infinity : -infinity;
    return static_cast<float>(entry->real);
}

Amount PreferenceStore::get_amount(std::string_view key) const
{
    const PrefEntry* entry = find(key, PrefKind::real);
    return entry ? Amount::nearest(entry->real).value_or(Amount {}) : Amount {};
}

// Pending holds keys, not values, so three writes to one key between saves become one row with the
// last value.
void PreferenceStore::set(PrefEntry entry)
{
    m_pending.insert(entry.key);
    // Copied out first, because the call below moves the entry that holds the key.
    std::string key = entry.key;
    m_values.insert_or_assign(std::move(key), std::move(entry));
}

void PreferenceStore::set_string(std::string_view key, std::string_view value)
{
    set(PrefEntry { std::string(key), PrefKind::text, std::string(value), 0, 0 });
}

void PreferenceStore::set_int(std::string_view key, std::int32_t value)
{
    set(PrefEntry { std::string(key), PrefKind::integer, {}, value, 0 });
}

// Widening to double is exact, so get_float() returns the same float. Amounts share this kind, so
// get_amount() can read the entry too.
void PreferenceStore::set_float(std::string_view key, float value)
{
    set(PrefEntry { std::string(key), PrefKind::real, {}, 0, value });
}

void PreferenceStore::set_amount(std::string_view key, Amount value)
{
    set(PrefEntry { std::string(key), PrefKind::real, {}, 0, value.to_double() });
}

bool PreferenceStore::has_key(std::string_view key) const
{
    return m_values.find(key) != m_values.end();
}

void PreferenceStore::remove(std::string_view key)
{
    auto it = m_values.find(key);
    if (it == m_values.end())
        return;
    m_values.erase(it);
    // A pending key missing from m_values is how save() recognises a deletion.
    m_pending.emplace(key);
}

void PreferenceStore::save()
{
    if (m_pending.empty())
        return;
    sqlite3* db = m_db.get();
    // Takes the write lock at once, so a competing writer is met before any row changes. A failure
    // here leaves no transaction to roll back.
    exec(db, m_file, "BEGIN IMMEDIATE");
    try {
        Statement upsert = prepare(db, m_file, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?, ?, ?)");
        Statement erase = prepare(db, m_file, "DELETE FROM prefs WHERE key = ?");
        for (const std::string& key : m_pending) {
            auto it = m_values.find(key);
            if (it == m_values.end()) {
                sqlite3_bind_text(erase.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
                step_done(db, m_file, erase.get());
                continue;
            }
            const PrefEntry& entry = it->second;
            sqlite3_bind_text(upsert.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            switch (entry.kind) {
            case PrefKind::text:
                sqlite3_bind_int(upsert.get(), 2, 0);
                sqlite3_bind_text(
                    upsert.get(), 3, entry.text.data(), static_cast<int>(entry.text.size()), SQLITE_TRANSIENT);
                break;
            case PrefKind::integer:
                sqlite3_bind_int(upsert.get(), 2, 1);
                sqlite3_bind_int64(upsert.get(), 3, entry.integer);
                break;
            case PrefKind::real:
                sqlite3_bind_int(upsert.get(), 2, 2);
                sqlite3_bind_double(upsert.get(), 3, entry.real);
                break;
            }
            step_done(db, m_file, upsert.get());
        }
        exec(db, m_file, "COMMIT");
    } catch (...) {
        // Both statements are already finalized by unwinding. The result is ignored so that a
        // failed rollback cannot replace the original error.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    // Cleared only after the commit, so a failed save can be retried, and before the callback, so
    // a value set there waits for the next save.
    m_pending.clear();
    if (m_on_saved)
        m_on_saved();
}

std::vector<PrefEntry> PreferenceStore::entries() const
{
    std::vector<PrefEntry> out;
    out.reserve(m_values.size());
    for (const auto& [key, entry] : m_values)
        out.push_back(entry);
    return out;
}

}
