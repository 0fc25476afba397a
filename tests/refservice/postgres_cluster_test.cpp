// The private PostgreSQL cluster that the store's tests on a real server stand on: each test gets an empty
// database of its own, and the server answers on loopback only.
#include "tests/support/PostgresCluster.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <memory>
#include <string>

namespace {

using Connection = std::unique_ptr<PGconn, decltype(&PQfinish)>;

Connection connect(const std::string& uri)
{
    Connection connection(PQconnectdb(uri.c_str()), &PQfinish);
    EXPECT_EQ(PQstatus(connection.get()), CONNECTION_OK) << PQerrorMessage(connection.get());
    return connection;
}

// The first value of the statement's reply, or the error it met.
std::string value_of(PGconn* connection, const std::string& sql)
{
    std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(connection, sql.c_str()), &PQclear);
    const ExecStatusType status = PQresultStatus(result.get());
    if (status == PGRES_TUPLES_OK)
        return PQntuples(result.get()) > 0 ? PQgetvalue(result.get(), 0, 0) : "";
    if (status == PGRES_COMMAND_OK)
        return "";
    return std::string("error: ") + PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
}

TEST(PostgresCluster, GivesEachTestAnEmptyDatabaseOfItsOwnOnLoopback)
{
    SKIP_WITHOUT_POSTGRES();
    auto* cluster = test_support::PostgresCluster::shared();
    const std::string first_uri = cluster->create_database();
    const std::string second_uri = cluster->create_database();
    ASSERT_NE(first_uri, second_uri);
    EXPECT_EQ(first_uri.rfind("postgresql://matka@127.0.0.1:" + std::to_string(cluster->port()) + "/", 0), 0u);

    const Connection first = connect(first_uri);
    const Connection second = connect(second_uri);
    EXPECT_EQ(value_of(first.get(), "CREATE TABLE players (mobile TEXT PRIMARY KEY)"), "");
    EXPECT_EQ(value_of(first.get(), "INSERT INTO players VALUES ('9876543210')"), "");
    EXPECT_EQ(value_of(first.get(), "SELECT mobile FROM players"), "9876543210");
    // 42P01: the table does not exist in the other test's database.
    EXPECT_EQ(value_of(second.get(), "SELECT mobile FROM players"), "error: 42P01");

    EXPECT_EQ(value_of(first.get(), "SHOW listen_addresses"), "127.0.0.1");
    EXPECT_GE(std::stoi(value_of(first.get(), "SHOW server_version_num")), 150000);
    // The test program reaches the same cluster however often it asks.
    EXPECT_EQ(test_support::PostgresCluster::shared(), cluster);
}

} // namespace
