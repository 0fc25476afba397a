// The SQLite connections: WAL journal so that a killed process never leaves a half-written store and readers
// never wait for the writer, a busy timeout for the operator command line running beside the service, and a
// statement cache per connection.
#include "refservice/Database.h"

#include "refservice/Checkpointer.h"
#include "refservice/Form.h"
#include "refservice/LogSyncer.h"
#include "refservice/Postgres.h"

#include <csignal>
#include <pthread.h>
#include <sqlite3.h>

#include <utility>

namespace refservice {
namespace {

// Wraps SQLite connections and statements, and passes submitted writes through one thread. submit
// queues a caller's Job and blocks; write_groups takes the whole queue at once, run_group runs it
// as one transaction with a savepoint for each job, and the callers then wake one another. A
// Connection owns its prepared statements, and a Statement only borrows one and resets it when
// done. Readers draw read-only connections from a shared pool and return them. SQLite errors
// surface as DatabaseError, carrying the connection's latest error text.
[[noreturn]] void fail(sqlite3* db, std::string_view what)
{
    throw DatabaseError(std::string(what) + ": " + sqlite3_errmsg(db));
}

} // namespace

void block_signals_on_this_thread()
{
    // With everything blocked here, a signal sent to the process is delivered to some other
    // thread.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

Statement::Statement(sqlite3* db, sqlite3_stmt* stmt) : m_db(db), m_stmt(stmt) { }

Statement::Statement(PostgresQuery* query) : m_query(query) { }

Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db), m_stmt(std::exchange(other.m_stmt, nullptr)), m_query(std::exchange(other.m_query, nullptr))
{ }

Statement::~Statement()
{
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    } else if (m_query) {
        m_query->reset();
    }
}

Statement& Statement::bind(int index, std::int64_t value)
{
    if (m_query) {
        m_query->bind(index, std::to_string(value), true);
        return *this;
    }
    if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
        fail(m_db, "bind");
    return *this;
}

Statement& Statement::bind(int index, std::string_view value)
{
    if (m_query) {
        m_query->bind(index, std::string(value), false);
        return *this;
    }
    if (sqlite3_bind_text(m_stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(m_db, "bind");
    return *this;
}

Statement& Statement::bind(int index, std::nullptr_t)
{
    if (m_query) {
        m_query->bind_null(index);
        return *this;
    }
    if (sqlite3_bind_null(m_stmt, index) != SQLITE_OK)
        fail(m_db, "bind");
    return *this;
}

bool Statement::step()
{
    if (m_query)
        return m_query->step();
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(m_db, "step");
}

std::int64_t Statement::integer(int column) const
{
    if (m_query)
        return m_query->integer(column);
    return sqlite3_column_int64(m_stmt, column);
}

std::string Statement::text(int column) const
{
    if (m_query)
        return m_query->text(column);
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column))) : std::string();
}

bool Statement::is_null(int column) const
{
    if (m_query)
        return m_query->is_null(column);
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

Statement Transaction::prepare(std::string_view sql)
{
    return m_postgres->prepare(sql);
}

std::int64_t Transaction::last_insert_id() const
{
    if (m_postgres) {
        // The id the last insert of this session drew from its table's sequence.
        Statement statement = m_postgres->prepare("SELECT lastval()");
        statement.step();
        return statement.integer(0);
    }
    return sqlite3_last_insert_rowid(m_connection->handle());
}

int Transaction::changes() const
{
    if (m_postgres)
        return m_postgres->changes();
    return sqlite3_changes(m_connection->handle());
}

Connection::Connection(const std::filesystem::path& file, Access access)
{
    // NOMUTEX drops SQLite's own locking, so a connection may be used by only one thread at a
    // time.
    const int flags = (access == Access::read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
        | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(file.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        // A failed open can still leave a handle, which holds the message and must be closed after
        // that is read.
        const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        throw DatabaseError("cannot open " + file.string() + ": " + message);
    }
    sqlite3_busy_timeout(m_db, busy_timeout_ms);
}

Connection::~Connection()
{
    // Statements go first, as sqlite3_close refuses to close a connection that still has some.
    for (auto& [sql, stmt] : m_cache)
        sqlite3_finalize(stmt);
    sqlite3_close(m_db);
}

void Connection::execute(const char* sql)
{
    Statement statement = prepare(sql);
    while (statement.step()) { }
}

void Connection::execute_quietly(const char* sql) noexcept
{
    sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
}

Statement Connection::prepare(std::string_view sql)
{
    // The same SQL text yields the same underlying statement, so one Statement must end before
    // another with that text is prepared on this connection.
    auto found = m_cache.find(sql);
    if (found == m_cache.end()) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(
                m_db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr)
            != SQLITE_OK)
            fail(m_db, "prepare");
        found = m_cache.emplace(std::string(sql), stmt).first;
    }
    return Statement(m_db, found->second);
}

Database::Database(const std::filesystem::path& file) : m_file(file)
{
    m_writer.emplace(file, Connection::Access::read_write);
    m_writer->execute("PRAGMA journal_mode=WAL");
    // A group's COMMIT writes its log without syncing it; the log syncer syncs it before any of the group's
    // callers returns, so a reply that says money moved is never undone by a power cut, while the writer goes on
    // with the next group. Checkpoints still sync the log and the store before the log is started over.
    m_writer->execute("PRAGMA synchronous=NORMAL");
    m_writer->execute("PRAGMA foreign_keys=ON");
    // Each request's savepoint keeps the pages it changes in a statement journal; on disk that journal cost two
    // writes for every page of every request, nine in ten of the writer's writes. In memory it costs a copy.
    m_writer->execute("PRAGMA temp_store=MEMORY");
    m_log_syncer = std::make_unique<LogSyncer>(file);
    m_checkpointer = std::make_unique<Checkpointer>(file, m_writer->handle());
    m_writer_thread = std::thread([this] { write_groups(); });
}

Database::Database(const PostgresStore& store) : m_postgres(store)
{
    if (store.connections < 1)
        throw DatabaseError("a PostgreSQL store needs at least one connection");
    // One connection at once, so that a store that cannot be reached stops the start.
    m_pool.push_back(std::make_unique<PostgresConnection>(store.uri));
    m_pool_open = 1;
}

Database::~Database()
{
    if (m_postgres)
        return;
    {
        const std::lock_guard lock(m_queue_mutex);
        m_stopping = true;
    }
    m_queued.notify_one();
    m_writer_thread.join();
    // The last groups are released once their log is synced, before the store's connections close.
    m_log_syncer.reset();
}

Database::Reader::Reader(Database& owner) : database(owner)
{
    {
        const std::lock_guard lock(database.m_readers_mutex);
        if (!database.m_readers.empty()) {
            connection = std::move(database.m_readers.back());
            database.m_readers.pop_back();
        }
    }
    if (!connection)
        connection = std::make_unique<Connection>(database.m_file, Connection::Access::read_only);
}

Database::Reader::~Reader()
{
    const std::lock_guard lock(database.m_readers_mutex);
    database.m_readers.push_back(std::move(connection));
}

void Database::submit(Job& job)
{
    if (m_postgres) {
        run_postgres(job.body, Connection::Access::read_write);
        return;
    }
    std::future<void> committed = job.committed.get_future();
    bool wake = false;
    {
        const std::lock_guard lock(m_queue_mutex);
        m_queue.push_back(&job);
        wake = std::exchange(m_writer_waiting, false);
    }
    if (wake)
        m_queued.notify_one();
    committed.get();
    for (Job* next : job.wakes_next)
        if (next)
            next->committed.set_value();
    if (job.error)
        std::rethrow_exception(job.error);
}

void Database::write_groups()
{
    block_signals_on_this_thread();
    // Named so that an operator's top -H or perf tells the writer from the request threads.
    pthread_setname_np(pthread_self(), "store-writer");
    std::unique_lock lock(m_queue_mutex);
    for (;;) {
        if (m_queue.empty()) {
            if (m_stopping)
                return;
            m_writer_waiting = true;
            m_queued.wait(lock, [this] { return !m_queue.empty() || m_stopping; });
            m_writer_waiting = false;
            continue;
        }
        std::vector<Job*> group = std::exchange(m_queue, {});
        lock.unlock();
        run_group(group);
        m_log_syncer->hand_over(
            [group = std::move(group)](std::exception_ptr failure) { release_group(group, failure); });
        m_checkpointer->restart_log_if_due();
        lock.lock();
    }
}

void Database::release_group(const std::vector<Job*>& group, std::exception_ptr sync_failure)
{
    // A write whose log could not be synced is not known to be durable, so it is not reported as done.
    if (sync_failure)
        for (Job* job : group)
            if (!job->error)
                job->error = sync_failure;
    // The group as a binary tree in its own order: the caller at i wakes those at 2i+1 and 2i+2.
    for (std::size_t i = 0; i < group.size(); ++i)
        for (std::size_t k = 0; k < 2; ++k)
            if (const std::size_t next = 2 * i + 1 + k; next < group.size())
                group[i]->wakes_next[k] = group[next];
    group.front()->committed.set_value();
}

void Database::run_group(const std::vector<Job*>& group)
{
    try {
        m_writer->execute("BEGIN IMMEDIATE");
    } catch (...) {
        for (Job* job : group)
            job->error = std::current_exception();
        return;
    }
    Transaction transaction(*m_writer);
    for (Job* job : group) {
        try {
            m_writer->execute("SAVEPOINT request");
            job->body(transaction);
            m_writer->execute("RELEASE request");
        } catch (...) {
            job->error = std::current_exception();
            m_writer->execute_quietly("ROLLBACK TO request");
            m_writer->execute_quietly("RELEASE request");
        }
    }
    try {
        m_writer->execute("COMMIT");
    } catch (...) {
        m_writer->execute_quietly("ROLLBACK");
        for (Job* job : group)
            if (!job->error)
                job->error = std::current_exception();
    }
}

} // namespace refservice

namespace refservice {

Database::PostgresLease::PostgresLease(Database& owner) : database(owner)
{
    std::unique_lock lock(database.m_pool_mutex);
    const auto available
        = [&] { return !database.m_pool.empty() || database.m_pool_open < database.m_postgres->connections; };
    // A request that waits longer than this would wait longer still behind those queued after it: it is better
    // told to try again than left hanging, and a refusal is what the client shows for any other busy moment.
    if (!database.m_pool_freed.wait_for(lock, database.m_postgres->wait, available))
        throw Refusal("The service is busy. Please try again in a moment");
    if (!database.m_pool.empty()) {
        connection = std::move(database.m_pool.back());
        database.m_pool.pop_back();
        return;
    }
    ++database.m_pool_open;
    lock.unlock();
    try {
        connection = std::make_unique<PostgresConnection>(database.m_postgres->uri);
    } catch (...) {
        lock.lock();
        --database.m_pool_open;
        lock.unlock();
        database.m_pool_freed.notify_one();
        throw;
    }
}

Database::PostgresLease::~PostgresLease()
{
    {
        const std::lock_guard lock(database.m_pool_mutex);
        if (connection->healthy())
            database.m_pool.push_back(std::move(connection));
        else
            --database.m_pool_open;
    }
    database.m_pool_freed.notify_one();
}

void Database::run_postgres(const std::function<void(Transaction&)>& body, Connection::Access access)
{
    const PostgresLease lease(*this);
    PostgresConnection* connection = lease.connection.get();
    // Serialisable writes behave as if they ran one after another, as on SQLite's one writer, so the routines
    // that read a row before they change it need no locks of their own. A read sees one moment of the store.
    // A write that touches many rows (the operator's) would meet the players' writes at every try, so after a few
    // it runs alone: every write holds the writers' lock shared, and that one waits for it whole before it begins,
    // so that its snapshot follows every other write and none can meet it. The lock is the store's, so it holds
    // across instances.
    const bool writing = access == Connection::Access::read_write;
    constexpr int attempts_beside_others = 3;
    constexpr int attempts = 100;
    for (int attempt = 1;; ++attempt) {
        const bool alone = writing && attempt > attempts_beside_others;
        const auto finish = [&](const char* end) {
            // A COMMIT that failed has ended its transaction already; rolling back then only earns a warning from
            // the server on standard error, once for every try.
            if (*end && !connection->healthy())
                connection->execute_quietly(end);
            if (alone)
                connection->execute_quietly("SELECT pg_advisory_unlock(7170258274)");
        };
        try {
            if (alone)
                connection->execute("SELECT pg_advisory_lock(7170258274)");
            if (!writing)
                connection->execute("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
            else if (alone)
                connection->execute("BEGIN ISOLATION LEVEL SERIALIZABLE");
            else
                connection->execute(
                    "BEGIN ISOLATION LEVEL SERIALIZABLE; SELECT pg_advisory_xact_lock_shared(7170258274)");
            Transaction transaction(*connection);
            body(transaction);
            connection->execute("COMMIT");
            finish("");
            return;
        } catch (const ConflictError&) {
            finish("ROLLBACK");
            if (attempt == attempts || !connection->healthy())
                throw;
        } catch (...) {
            finish("ROLLBACK");
            throw;
        }
    }
}

} // namespace refservice
