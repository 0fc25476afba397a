// The SQLite connection: WAL journal so that a killed process never leaves a half-written store, a busy
// timeout for the operator command line running beside the service, and a statement cache.
#include "refservice/Database.h"

#include <sqlite3.h>

#include <utility>

namespace refservice {
namespace {

[[noreturn]] void fail(sqlite3* db, std::string_view what)
{
    throw DatabaseError(std::string(what) + ": " + sqlite3_errmsg(db));
}

} // namespace

Statement::Statement(sqlite3* db, sqlite3_stmt* stmt) : m_db(db), m_stmt(stmt) {}

Statement::Statement(Statement&& other) noexcept : m_db(other.m_db), m_stmt(std::exchange(other.m_stmt, nullptr)) {}

Statement::~Statement()
{
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
}

Statement& Statement::bind(int index, std::int64_t value)
{
    if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
        fail(m_db, "bind");
    return *this;
}

Statement& Statement::bind(int index, std::string_view value)
{
    if (sqlite3_bind_text(m_stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(m_db, "bind");
    return *this;
}

Statement& Statement::bind(int index, std::nullptr_t)
{
    if (sqlite3_bind_null(m_stmt, index) != SQLITE_OK)
        fail(m_db, "bind");
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(m_db, "step");
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(m_stmt, column); }

std::string Statement::text(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column))) : std::string();
}

bool Statement::is_null(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

std::int64_t Transaction::last_insert_id() const { return sqlite3_last_insert_rowid(m_database.m_db); }

int Transaction::changes() const { return sqlite3_changes(m_database.m_db); }

Database::Database(const std::filesystem::path& file)
{
    if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        throw DatabaseError("cannot open " + file.string() + ": " + message);
    }
    sqlite3_busy_timeout(m_db, 5000);
    execute("PRAGMA journal_mode=WAL");
    execute("PRAGMA synchronous=NORMAL");
    execute("PRAGMA foreign_keys=ON");
}

Database::~Database()
{
    for (auto& [sql, stmt] : m_cache)
        sqlite3_finalize(stmt);
    sqlite3_close(m_db);
}

void Database::submit(Job& job)
{
    std::unique_lock lock(m_queue_mutex);
    m_queue.push_back(&job);
    while (!job.done) {
        if (m_group_running) {
            m_group_done.wait(lock);
            continue;
        }
        m_group_running = true;
        const std::vector<Job*> group = std::exchange(m_queue, {});
        lock.unlock();
        run_group(group);
        lock.lock();
        for (Job* member : group)
            member->done = true;
        m_group_running = false;
        m_group_done.notify_all();
    }
    if (job.error)
        std::rethrow_exception(job.error);
}

void Database::run_group(const std::vector<Job*>& group)
{
    const std::lock_guard lock(m_mutex);
    try {
        execute("BEGIN IMMEDIATE");
    } catch (...) {
        for (Job* job : group)
            job->error = std::current_exception();
        return;
    }
    Transaction transaction(*this);
    for (Job* job : group) {
        try {
            execute("SAVEPOINT request");
            job->body(transaction);
            execute("RELEASE request");
        } catch (...) {
            job->error = std::current_exception();
            execute_quietly("ROLLBACK TO request");
            execute_quietly("RELEASE request");
        }
    }
    try {
        execute("COMMIT");
    } catch (...) {
        execute_quietly("ROLLBACK");
        for (Job* job : group)
            if (!job->error)
                job->error = std::current_exception();
    }
}

void Database::execute(const char* sql)
{
    Statement statement = prepare(sql);
    while (statement.step()) {
    }
}

void Database::execute_quietly(const char* sql) noexcept
{
    sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
}

Statement Database::prepare(std::string_view sql)
{
    std::string key(sql);
    auto found = m_cache.find(key);
    if (found == m_cache.end()) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(m_db, key.c_str(), static_cast<int>(key.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                               nullptr) != SQLITE_OK)
            fail(m_db, "prepare");
        found = m_cache.emplace(std::move(key), stmt).first;
    }
    return Statement(m_db, found->second);
}

} // namespace refservice
