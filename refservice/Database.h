// The service's store: SQLite (one writing connection with group commit and a pool of reading connections) or
// PostgreSQL (a bounded pool of connections, each write its own serialisable transaction), behind the same cached
// parameterised statements and transactions that roll back when their body throws.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace refservice {

class PostgresConnection;
class PostgresQuery;

// Which store the service keeps its data in: the few statements that the two write differently ask this.
enum class StoreKind { sqlite, postgresql };

// The store's own threads call this first: they never take the process's signals, which the program waits for on
// a thread of its own to stop cleanly.
void block_signals_on_this_thread();

// How long a connection waits for a lock held by another (the operator's command line beside the service).
constexpr int busy_timeout_ms = 5000;

class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A PostgreSQL transaction that met a concurrent one (a serialisation failure or a deadlock); it is run again.
class ConflictError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// A prepared statement borrowed from the connection's cache; it is reset when the holder lets go of it.
class Statement {
public:
    Statement(sqlite3* db, sqlite3_stmt* stmt);
    explicit Statement(PostgresQuery* query);
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    ~Statement();

    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement& bind(int index, std::string_view value);
    Statement& bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
    Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
    Statement& bind(int index, std::nullptr_t);

    // Advances to the next row; false when the statement has run to its end.
    bool step();

    std::int64_t integer(int column) const;
    std::string text(int column) const;
    bool is_null(int column) const;

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    PostgresQuery* m_query = nullptr;
};

// Hashes a statement's text for the caches of prepared statements, which look it up without copying it.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view> {}(text); }
};

// One SQLite connection with its cache of prepared statements. The cache is looked up by the statement's text
// without copying it, since every request runs the same few statements.
class Connection {
public:
    enum class Access { read_write, read_only };

    Connection(const std::filesystem::path& file, Access access);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    void execute(const char* sql);
    void execute_quietly(const char* sql) noexcept;
    Statement prepare(std::string_view sql);
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*, TextHash, std::equal_to<>> m_cache;
};

// The body of a transaction talks to the database through this.
class Transaction {
public:
    explicit Transaction(Connection& connection) : m_connection(&connection) { }
    explicit Transaction(PostgresConnection& connection) : m_postgres(&connection) { }

    template<typename... Args>
    Statement query(std::string_view sql, const Args&... args);

    // Runs a statement that returns no rows (or whose rows are not wanted).
    template<typename... Args>
    void exec(std::string_view sql, const Args&... args)
    {
        auto statement = query(sql, args...);
        while (statement.step()) { }
    }

    // The first column of the first row, if there is one.
    template<typename... Args>
    std::optional<std::int64_t> integer(std::string_view sql, const Args&... args)
    {
        auto statement = query(sql, args...);
        if (!statement.step() || statement.is_null(0))
            return std::nullopt;
        return statement.integer(0);
    }

    std::int64_t last_insert_id() const;
    int changes() const;
    StoreKind kind() const { return m_postgres ? StoreKind::postgresql : StoreKind::sqlite; }

private:
    Statement prepare(std::string_view sql);

    // One of the two, by the store.
    Connection* m_connection = nullptr;
    PostgresConnection* m_postgres = nullptr;
};

// How many connections one instance holds to a PostgreSQL server at most. A server takes 100 by default; two
// instances and the operator's commands stay well within that, and more than this seldom commits faster.
constexpr int default_store_connections = 16;

// Where a PostgreSQL store is: a connection URI, postgresql://USER@HOST:PORT/DATABASE, and how this instance
// shares its connections to it.
struct PostgresStore {
    std::string uri;
    // The most this instance holds at once; a transaction that finds them all busy waits for one.
    int connections = default_store_connections;
    // How long it waits before the request is refused as busy.
    std::chrono::milliseconds wait { busy_timeout_ms };
};

// Writes are committed in groups by one writer thread: it takes every body queued since its last group and runs
// them in one transaction, each inside its own savepoint. A body that throws rolls back alone; the others commit
// together, and each caller returns only after that commit and the sync of its log. The writer hands each
// committed group to the log syncer (refservice/LogSyncer.h) and runs the next meanwhile; while requests keep
// coming it never sleeps between groups. Each caller is woken on its own once, when its group's log is synced:
// the syncer wakes the group's first caller, and each woken caller wakes two more.
// Reads run on connections of their own, which in WAL mode never wait for the writer.
class Database {
public:
    explicit Database(const std::filesystem::path& file);
    explicit Database(const PostgresStore& store);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    StoreKind kind() const { return m_postgres ? StoreKind::postgresql : StoreKind::sqlite; }

    // BEGIN IMMEDIATE: the write lock is taken up front, so money moves never meet a busy upgrade. A body may run
    // more than once (PostgreSQL runs it again after a conflict), and on SQLite its group may still fail to commit,
    // so it changes nothing but the store: what it logs, its caller logs once write has returned.
    template<typename Body>
    auto write(Body&& body)
    {
        using Result = decltype(body(std::declval<Transaction&>()));
        if constexpr (std::is_void_v<Result>) {
            Job job([&](Transaction& tx) { body(tx); });
            submit(job);
        } else {
            std::optional<Result> result;
            Job job([&](Transaction& tx) { result.emplace(body(tx)); });
            submit(job);
            return std::move(*result);
        }
    }

    // A read-only transaction on a connection of the reader pool; it sees every write that has returned.
    template<typename Body>
    auto read(Body&& body)
    {
        if (m_postgres) {
            if constexpr (std::is_void_v<decltype(body(std::declval<Transaction&>()))>) {
                run_postgres([&](Transaction& tx) { body(tx); }, Connection::Access::read_only);
                return;
            } else {
                std::optional<decltype(body(std::declval<Transaction&>()))> result;
                run_postgres([&](Transaction& tx) { result.emplace(body(tx)); }, Connection::Access::read_only);
                return std::move(*result);
            }
        }
        const Reader reader(*this);
        reader.connection->execute("BEGIN");
        Transaction transaction(*reader.connection);
        try {
            if constexpr (std::is_void_v<decltype(body(transaction))>) {
                body(transaction);
                reader.connection->execute("COMMIT");
            } else {
                auto result = body(transaction);
                reader.connection->execute("COMMIT");
                return result;
            }
        } catch (...) {
            reader.connection->execute_quietly("ROLLBACK");
            throw;
        }
    }

private:
    struct Job {
        explicit Job(std::function<void(Transaction&)> run) : body(std::move(run)) { }
        std::function<void(Transaction&)> body;
        std::exception_ptr error;
        std::promise<void> committed;
        // The callers of the same group this one wakes once it has been woken.
        std::array<Job*, 2> wakes_next {};
    };

    // Borrows a reader connection for one transaction and puts it back.
    struct Reader {
        explicit Reader(Database& database);
        ~Reader();
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;
        Database& database;
        std::unique_ptr<Connection> connection;
    };

    // Borrows a PostgreSQL connection of the pool for one transaction, opening one while the pool holds fewer than
    // its bound and waiting for one otherwise, and gives it back (or drops it once it has lost the server).
    struct PostgresLease {
        explicit PostgresLease(Database& database);
        ~PostgresLease();
        PostgresLease(const PostgresLease&) = delete;
        PostgresLease& operator=(const PostgresLease&) = delete;
        Database& database;
        std::unique_ptr<PostgresConnection> connection;
    };

    // Queues the job and returns once a group that holds it has committed (or rethrows what the job threw).
    void submit(Job& job);
    // On PostgreSQL: runs the body in a transaction of its own on a pooled connection, again while it meets a
    // concurrent one, and returns once it has committed (or rethrows what the body threw).
    void run_postgres(const std::function<void(Transaction&)>& body, Connection::Access access);
    void write_groups();
    void run_group(const std::vector<Job*>& group);
    // Wakes the group's callers once its log is synced (or with the sync's failure).
    static void release_group(const std::vector<Job*>& group, std::exception_ptr sync_failure);

    std::filesystem::path m_file;
    std::optional<Connection> m_writer;

    // Set on a PostgreSQL store, whose connections are all alike: the idle ones, and how many are open in all.
    std::optional<PostgresStore> m_postgres;
    std::mutex m_pool_mutex;
    std::condition_variable m_pool_freed;
    std::vector<std::unique_ptr<PostgresConnection>> m_pool;
    int m_pool_open = 0;

    std::mutex m_queue_mutex;
    std::condition_variable m_queued;
    std::vector<Job*> m_queue;
    bool m_writer_waiting = false;
    bool m_stopping = false;

    std::mutex m_readers_mutex;
    std::vector<std::unique_ptr<Connection>> m_readers;

    // Last, so that they stop before the writer's connection closes.
    std::unique_ptr<class LogSyncer> m_log_syncer;
    std::unique_ptr<class Checkpointer> m_checkpointer;
    std::thread m_writer_thread;
};

template<typename... Args>
Statement Transaction::query(std::string_view sql, const Args&... args)
{
    Statement statement = m_connection ? m_connection->prepare(sql) : prepare(sql);
    int index = 0;
    (statement.bind(++index, args), ...);
    return statement;
}

} // namespace refservice
