// PostgreSQL through libpq: every statement is prepared once per connection under a name of its own, values travel
// as text (integers typed as bigint, texts left for the server to read by their place), and rows come back as text.
#include "refservice/Postgres.h"

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <utility>

namespace refservice {
namespace {

// Sent with an integer value, so that the server never has to guess a bigint from its context.
constexpr Oid bigint_type = 20;
constexpr Oid boolean_type = 16;

bool is_conflict(const char* sqlstate)
{
    // Serialisation failure and deadlock: the transaction met another one and may simply run again.
    return sqlstate && (std::string_view(sqlstate) == "40001" || std::string_view(sqlstate) == "40P01");
}

[[noreturn]] void fail(PGconn* connection, PGresult* result, std::string_view what)
{
    const char* sqlstate = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    std::string message = std::string(what) + ": ";
    message += result ? PQresultErrorMessage(result) : PQerrorMessage(connection);
    while (!message.empty() && message.back() == '\n')
        message.pop_back();
    const bool conflict = is_conflict(sqlstate);
    PQclear(result);
    if (conflict)
        throw ConflictError(message);
    throw DatabaseError(message);
}

} // namespace

NumberedStatement numbered_placeholders(std::string_view sql)
{
    NumberedStatement numbered;
    std::string& out = numbered.sql;
    out.reserve(sql.size() + 16);
    int& number = numbered.parameters;
    char quote = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            out += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == '?') {
            // ?N names its parameter; a bare ? is the one after the highest named so far, as SQLite counts.
            std::size_t digits = i + 1;
            while (digits < sql.size() && sql[digits] >= '0' && sql[digits] <= '9')
                ++digits;
            int named = 0;
            std::from_chars(sql.data() + i + 1, sql.data() + digits, named);
            const int index = digits > i + 1 ? named : number + 1;
            number = std::max(number, index);
            out += '$' + std::to_string(index);
            i = digits - 1;
        } else {
            out += c;
        }
    }
    return numbered;
}

PostgresQuery::PostgresQuery(PostgresConnection& connection, std::string name, NumberedStatement statement)
    : m_connection(connection), m_name(std::move(name)), m_sql(std::move(statement.sql))
{
    m_values.resize(static_cast<std::size_t>(statement.parameters));
    m_bound.resize(m_values.size());
    m_integer.resize(m_values.size());
}

PostgresQuery::~PostgresQuery()
{
    PQclear(m_result);
}

void PostgresQuery::bind(int index, std::string value, bool integer)
{
    if (index < 1 || static_cast<std::size_t>(index) > m_values.size())
        throw DatabaseError("bind: no parameter " + std::to_string(index) + " in " + m_sql);
    m_values[index - 1] = std::move(value);
    m_bound[index - 1] = 1;
    m_integer[index - 1] = integer;
}

void PostgresQuery::bind_null(int index)
{
    if (index < 1 || static_cast<std::size_t>(index) > m_values.size())
        throw DatabaseError("bind: no parameter " + std::to_string(index) + " in " + m_sql);
    m_bound[index - 1] = 0;
}

void PostgresQuery::run()
{
    PGconn* connection = m_connection.handle();
    const int count = static_cast<int>(m_values.size());
    if (!m_prepared) {
        // The types are fixed by the first run; a value left unbound then (NULL) is typed by the server.
        std::vector<Oid> types(m_values.size(), 0);
        for (std::size_t i = 0; i < types.size(); ++i)
            if (m_bound[i] && m_integer[i])
                types[i] = bigint_type;
        PGresult* prepared = PQprepare(connection, m_name.c_str(), m_sql.c_str(), count, types.data());
        if (PQresultStatus(prepared) != PGRES_COMMAND_OK)
            fail(connection, prepared, "prepare");
        PQclear(prepared);
        m_prepared = true;
    }
    std::vector<const char*> values(m_values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = m_bound[i] ? m_values[i].c_str() : nullptr;
    PGresult* result = m_connection.run_prepared(m_name, count, values.data());
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        fail(connection, result, "step");
    m_result = result;
    m_rows = PQntuples(result);
    int changes = 0;
    const std::string_view affected = PQcmdTuples(result);
    std::from_chars(affected.data(), affected.data() + affected.size(), changes);
    m_connection.set_changes(changes);
}

bool PostgresQuery::step()
{
    if (!m_result)
        run();
    return ++m_row < m_rows;
}

std::int64_t PostgresQuery::integer(int column) const
{
    const char* text = PQgetvalue(m_result, m_row, column);
    // A comparison is a boolean here and a number on SQLite; the routines read it as 1 or 0 on both.
    if (PQftype(m_result, column) == boolean_type)
        return text[0] == 't' ? 1 : 0;
    std::int64_t value = 0;
    std::from_chars(text, text + PQgetlength(m_result, m_row, column), value);
    return value;
}

std::string PostgresQuery::text(int column) const
{
    return std::string(
        PQgetvalue(m_result, m_row, column), static_cast<std::size_t>(PQgetlength(m_result, m_row, column)));
}

bool PostgresQuery::is_null(int column) const
{
    return PQgetisnull(m_result, m_row, column) != 0;
}

void PostgresQuery::reset()
{
    PQclear(std::exchange(m_result, nullptr));
    m_rows = 0;
    m_row = -1;
    std::fill(m_bound.begin(), m_bound.end(), 0);
}

PostgresConnection::PostgresConnection(const std::string& uri) : m_connection(PQconnectdb(uri.c_str()))
{
    if (PQstatus(m_connection) != CONNECTION_OK) {
        std::string message = m_connection ? PQerrorMessage(m_connection) : "out of memory";
        while (!message.empty() && message.back() == '\n')
            message.pop_back();
        PQfinish(m_connection);
        throw DatabaseError("cannot connect: " + message);
    }
    // The store's replies and texts are UTF-8 whatever the server's default. The server's notices (a table that
    // exists already) would go to standard error past the service's log.
    execute("SET client_encoding = 'UTF8'");
    execute("SET client_min_messages = warning");
}

PostgresConnection::~PostgresConnection()
{
    m_cache.clear();
    PQfinish(m_connection);
}

void PostgresConnection::execute(const char* sql)
{
    // A transaction that ends before any statement of its own still opens first, in the same round trip.
    std::string opened;
    for (std::string& statement : std::exchange(m_opening, {}))
        opened += statement + "; ";
    PGresult* result = PQexec(m_connection, opened.empty() ? sql : (opened += sql).c_str());
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(m_connection, result, "execute");
    PQclear(result);
}

void PostgresConnection::execute_quietly(const char* sql) noexcept
{
    PQclear(PQexec(m_connection, sql));
}

PGresult* PostgresConnection::run_prepared(const std::string& name, int count, const char* const* values)
{
    if (m_opening.empty())
        return PQexecPrepared(m_connection, name.c_str(), count, values, nullptr, nullptr, 0);
    return run_after_opening(name, count, values);
}

PGresult* PostgresConnection::run_after_opening(const std::string& name, int count, const char* const* values)
{
    const std::vector<std::string> opening = std::exchange(m_opening, {});
    // In pipeline mode the statements go out together and are answered in order; once one fails the server skips
    // the rest up to the sync, and the first failure is the one to report.
    if (PQenterPipelineMode(m_connection) != 1)
        fail(m_connection, nullptr, "pipeline");
    bool sent = true;
    for (const std::string& statement : opening)
        sent = sent && PQsendQueryParams(m_connection, statement.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    sent = sent && PQsendQueryPrepared(m_connection, name.c_str(), count, values, nullptr, nullptr, 0);
    sent = sent && PQpipelineSync(m_connection);
    PGresult* failure = nullptr;
    PGresult* last = nullptr;
    std::size_t answered = 0;
    while (sent) {
        PGresult* result = PQgetResult(m_connection);
        if (!result) {
            // The end of one statement's results; with every statement answered, only the sync is still due.
            if (PQstatus(m_connection) != CONNECTION_OK)
                break;
            continue;
        }
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_PIPELINE_SYNC) {
            PQclear(result);
            break;
        }
        ++answered;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_PIPELINE_ABORTED && !failure)
            failure = result;
        else if (answered == opening.size() + 1 && !failure)
            last = result;
        else
            PQclear(result);
    }
    PQexitPipelineMode(m_connection);
    if (failure) {
        PQclear(last);
        fail(m_connection, failure, "step");
    }
    if (!last)
        fail(m_connection, nullptr, "step");
    return last;
}

Statement PostgresConnection::prepare(std::string_view sql)
{
    auto found = m_cache.find(sql);
    if (found == m_cache.end()) {
        auto query = std::make_unique<PostgresQuery>(
            *this, "s" + std::to_string(m_cache.size() + 1), numbered_placeholders(sql));
        found = m_cache.emplace(std::string(sql), std::move(query)).first;
    }
    return Statement(found->second.get());
}

bool PostgresConnection::healthy() const
{
    return PQstatus(m_connection) == CONNECTION_OK && PQtransactionStatus(m_connection) == PQTRANS_IDLE;
}

} // namespace refservice
