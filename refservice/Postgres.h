// The PostgreSQL side of the store: connections through libpq with their cache of prepared statements, and the
// statements that the service's routines run through the same Statement and Transaction as on SQLite.
#pragma once

#include "refservice/Database.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct pg_conn;
struct pg_result;

namespace refservice {

// The statement's text with each ? or ?N placeholder numbered as PostgreSQL writes them ($1, $2, ...), and how many
// there are; a ? inside a quoted text or name stays as it is.
struct NumberedStatement {
    std::string sql;
    int parameters = 0;
};
NumberedStatement numbered_placeholders(std::string_view sql);

class PostgresConnection;

// One prepared statement of a connection, with the values bound for its next run and the rows of its last.
class PostgresQuery {
public:
    PostgresQuery(PostgresConnection& connection, std::string name, NumberedStatement statement);
    PostgresQuery(const PostgresQuery&) = delete;
    PostgresQuery& operator=(const PostgresQuery&) = delete;
    ~PostgresQuery();

    void bind(int index, std::string value, bool integer);
    void bind_null(int index);
    bool step();
    std::int64_t integer(int column) const;
    std::string text(int column) const;
    bool is_null(int column) const;
    // Lets go of the rows and the values, ready for the next run.
    void reset();

private:
    void run();

    PostgresConnection& m_connection;
    std::string m_name;
    std::string m_sql;
    std::vector<std::string> m_values;
    std::vector<char> m_bound;
    std::vector<char> m_integer;
    bool m_prepared = false;
    pg_result* m_result = nullptr;
    int m_rows = 0;
    int m_row = -1;
};

class PostgresConnection {
public:
    explicit PostgresConnection(const std::string& uri);
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;
    ~PostgresConnection();

    void execute(const char* sql);
    void execute_quietly(const char* sql) noexcept;
    // Holds the statements that open a transaction until its first statement, so that they travel to the server
    // together: one round trip fewer for every transaction. They replace any held before.
    void open_with_first(std::vector<std::string> opening) { m_opening = std::move(opening); }
    // Runs the prepared statement, after the held opening statements if there are any.
    pg_result* run_prepared(const std::string& name, int count, const char* const* values);
    Statement prepare(std::string_view sql);
    // Whether the server is still there: a connection that lost it is dropped instead of going back to the pool.
    bool healthy() const;
    pg_conn* handle() const { return m_connection; }
    int changes() const { return m_changes; }
    void set_changes(int changes) { m_changes = changes; }

private:
    pg_result* run_after_opening(const std::string& name, int count, const char* const* values);

    pg_conn* m_connection = nullptr;
    std::vector<std::string> m_opening;
    std::unordered_map<std::string, std::unique_ptr<PostgresQuery>, TextHash, std::equal_to<>> m_cache;
    int m_changes = 0;
};

} // namespace refservice
