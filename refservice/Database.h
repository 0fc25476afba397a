// SQLite access for the service: one connection behind one lock, cached parameterised statements,
// transactions that roll back when their body throws, and group commit of writes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace refservice {

class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A prepared statement borrowed from the connection's cache; it is reset when the holder lets go of it.
class Statement {
public:
    Statement(sqlite3* db, sqlite3_stmt* stmt);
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
    sqlite3* m_db;
    sqlite3_stmt* m_stmt;
};

// The body of a transaction talks to the database through this.
class Transaction {
public:
    explicit Transaction(class Database& database) : m_database(database) {}

    template <typename... Args>
    Statement query(std::string_view sql, const Args&... args);

    // Runs a statement that returns no rows (or whose rows are not wanted).
    template <typename... Args>
    void exec(std::string_view sql, const Args&... args)
    {
        auto statement = query(sql, args...);
        while (statement.step()) {
        }
    }

    // The first column of the first row, if there is one.
    template <typename... Args>
    std::optional<std::int64_t> integer(std::string_view sql, const Args&... args)
    {
        auto statement = query(sql, args...);
        if (!statement.step() || statement.is_null(0))
            return std::nullopt;
        return statement.integer(0);
    }

    std::int64_t last_insert_id() const;
    int changes() const;

private:
    Database& m_database;
};

// Writes are committed in groups: a request that finds the store busy queues its body, and the thread that
// holds the store runs every queued body in one transaction, each inside its own savepoint. A body that throws
// rolls back alone; the others commit together, and each caller returns only after that commit. On loopback
// this is what lets eight players' bets share the cost of one commit instead of paying for one each.
class Database {
public:
    explicit Database(const std::filesystem::path& file);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // BEGIN IMMEDIATE: the write lock is taken up front, so money moves never meet a busy upgrade.
    template <typename Body>
    auto write(Body&& body)
    {
        using Result = decltype(body(std::declval<Transaction&>()));
        if constexpr (std::is_void_v<Result>) {
            Job job{[&](Transaction& tx) { body(tx); }, nullptr, false};
            submit(job);
        } else {
            std::optional<Result> result;
            Job job{[&](Transaction& tx) { result.emplace(body(tx)); }, nullptr, false};
            submit(job);
            return std::move(*result);
        }
    }

    template <typename Body>
    auto read(Body&& body)
    {
        const std::lock_guard lock(m_mutex);
        execute("BEGIN");
        Transaction transaction(*this);
        try {
            if constexpr (std::is_void_v<decltype(body(transaction))>) {
                body(transaction);
                execute("COMMIT");
            } else {
                auto result = body(transaction);
                execute("COMMIT");
                return result;
            }
        } catch (...) {
            execute_quietly("ROLLBACK");
            throw;
        }
    }

private:
    friend class Transaction;

    struct Job {
        std::function<void(Transaction&)> body;
        std::exception_ptr error;
        bool done = false;
    };

    // Queues the job and returns once a group that holds it has committed (or rethrows what the job threw).
    void submit(Job& job);
    void run_group(const std::vector<Job*>& group);

    void execute(const char* sql);
    void execute_quietly(const char* sql) noexcept;
    Statement prepare(std::string_view sql);

    std::mutex m_mutex; // the connection
    sqlite3* m_db = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> m_cache;

    std::mutex m_queue_mutex;
    std::condition_variable m_group_done;
    std::vector<Job*> m_queue;
    bool m_group_running = false;
};

template <typename... Args>
Statement Transaction::query(std::string_view sql, const Args&... args)
{
    Statement statement = m_database.prepare(sql);
    int index = 0;
    (statement.bind(++index, args), ...);
    return statement;
}

} // namespace refservice
