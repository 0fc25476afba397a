// The PostgreSQL store's bounded pool: an instance never holds more connections to the server than its bound,
// requests beyond it wait for one and are all served, and a request that waits too long is refused as busy.
#include "refservice/Accounts.h"
#include "refservice/Payments.h"
#include "tests/refservice/ServiceFixture.h"

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <latch>

namespace refservice_test {
namespace {

// How many sessions the server holds on the watcher's database, the watcher's own left out.
int sessions_on(PGconn* watcher)
{
    std::unique_ptr<PGresult, decltype(&PQclear)> result(
        PQexec(watcher,
            "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid()"),
        &PQclear);
    return PQresultStatus(result.get()) == PGRES_TUPLES_OK ? std::atoi(PQgetvalue(result.get(), 0, 0)) : -1;
}

// Samples the sessions on the store until stopped, and keeps the most seen.
class SessionWatch {
public:
    explicit SessionWatch(const std::string& uri) : m_connection(PQconnectdb(uri.c_str()), &PQfinish)
    {
        EXPECT_EQ(PQstatus(m_connection.get()), CONNECTION_OK) << PQerrorMessage(m_connection.get());
        m_thread = std::thread([this] {
            while (!m_stop) {
                m_most = std::max(m_most.load(), sessions_on(m_connection.get()));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~SessionWatch() { stop(); }

    int stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_most;
    }

private:
    std::unique_ptr<PGconn, decltype(&PQfinish)> m_connection;
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_most { 0 };
    std::thread m_thread;
};

// One service instance in this process on a PostgreSQL store shared with others, its pool bounded.
class Instance {
public:
    Instance(const std::string& uri, int connections, std::int64_t now)
        : m_database(refservice::PostgresStore { uri, connections }), m_context { m_database, m_settings,
              [now] { return now; } },
          m_server(m_context, std::nullopt)
    {
        m_port = m_server.bind("127.0.0.1", 0);
        m_thread = std::thread([this] { m_server.run(); });
    }
    ~Instance()
    {
        m_server.stop();
        m_thread.join();
    }

    int port() const { return m_port; }
    refservice::Database& database() { return m_database; }
    refservice::Context& context() { return m_context; }

private:
    refservice::Settings m_settings;
    refservice::Database m_database;
    refservice::Context m_context;
    refservice::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

TEST(StorePool, ManyMoreClientsThanTheServerAdmitsAreAllServedByTwoInstances)
{
    // Eight sessions at most on the server: two instances of three, the watcher and one to spare. Without a bound
    // each of the 64 clients' threads would open a session of its own and most would be turned away.
    const auto cluster = test_support::PostgresCluster::start({ .max_connections = 8 });
    if (!cluster)
        GTEST_SKIP() << test_support::PostgresCluster::absent_reason();
    refservice::log::set_quiet(true);
    refservice::secrets::initialise();
    const std::string uri = cluster->create_database();
    const std::int64_t now = at(1);
    constexpr int per_instance = 3;
    constexpr int clients = 64;
    constexpr int bets_each = 10;

    std::vector<std::string> tokens;
    {
        refservice::Database setup(refservice::PostgresStore { uri, 1 });
        refservice::create_schema(setup);
        setup.write([&](refservice::Transaction& tx) {
            refservice::add_market(tx, "Pool", 1438, 1439);
            for (int c = 0; c < clients; ++c) {
                const auto account
                    = refservice::create_account(tx, "90000007" + std::to_string(10 + c), "Pool", "", "", now);
                tx.exec("INSERT INTO deposits(account_id, amount_paise, method, reference, state, created_at) "
                        "VALUES(?, ?, 'UPI', ?, 0, ?)",
                    account, std::int64_t { 100'000 }, "POOL" + std::to_string(c), now);
                refservice::approve_deposit(tx, tx.last_insert_id(), now);
                tokens.push_back(refservice::open_session(tx, refservice::Settings {}, account, now));
            }
        });
    }

    Instance first(uri, per_instance, now);
    Instance second(uri, per_instance, now);
    SessionWatch watch(uri);
    std::atomic<int> placed { 0 };
    std::vector<std::string> failures(clients);
    std::latch start(clients);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            httplib::Client http("127.0.0.1", (c % 2 ? second : first).port());
            http.set_keep_alive(true);
            http.set_read_timeout(30);
            const std::string body = encode({ { "verToken", tokens[c] }, { "SelectBtn", bets_json({ { 10, 3 } }) },
                { "market", "1" }, { "amount", "10" }, { "panna", "1" }, { "opneclose", "2" } });
            start.arrive_and_wait();
            for (int i = 0; i < bets_each; ++i) {
                const Reply reply
                    = Service::reply_of(http.Post("/api/betplace.php", body, "application/x-www-form-urlencoded"));
                if (reply.status == 200 && reply.json.is_array() && reply.json[0].value("status", 0) == 1)
                    ++placed;
                else
                    failures[c] = std::to_string(reply.status) + " " + reply.body;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    const int most_sessions = watch.stop();

    EXPECT_EQ(placed, clients * bets_each);
    for (int c = 0; c < clients; ++c)
        EXPECT_EQ(failures[c], "") << "client " << c;
    EXPECT_LE(most_sessions, 2 * per_instance);
    EXPECT_GT(most_sessions, 0);
    const auto audit = refservice::operator_commands::audit(first.context());
    EXPECT_TRUE(audit.consistent) << audit.text;
    EXPECT_EQ(
        first.database().read([](refservice::Transaction& tx) { return tx.integer("SELECT COUNT(*) FROM bets"); }),
        clients * bets_each);
}

TEST(StorePool, RefusesAsBusyOnlyWhenEveryConnectionStaysTakenPastTheWait)
{
    SKIP_WITHOUT_POSTGRES();
    const std::string uri = test_support::PostgresCluster::shared()->create_database();
    // Long enough that the holders commit and let go well within it on a loaded machine.
    const auto wait = std::chrono::milliseconds(1000);
    refservice::Database database(refservice::PostgresStore { uri, 2, wait });
    database.write([](refservice::Transaction& tx) { tx.exec("CREATE TABLE rows(value BIGINT)"); });

    // Both connections held by writes that wait to be let go.
    std::promise<void> let_go;
    const std::shared_future<void> released = let_go.get_future().share();
    std::latch holding(3);
    std::vector<std::thread> holders;
    for (int h = 0; h < 2; ++h) {
        holders.emplace_back([&, h] {
            database.write([&](refservice::Transaction& tx) {
                tx.exec("INSERT INTO rows VALUES(?)", h);
                holding.count_down();
                released.wait();
            });
        });
    }
    holding.arrive_and_wait();

    const auto asked = std::chrono::steady_clock::now();
    try {
        database.read([](refservice::Transaction& tx) { return tx.integer("SELECT COUNT(*) FROM rows"); });
        ADD_FAILURE() << "a third transaction ran beside two that hold both connections";
    } catch (const refservice::Refusal& refusal) {
        EXPECT_STREQ(refusal.what(), "The service is busy. Please try again in a moment");
    }
    EXPECT_GE(std::chrono::steady_clock::now() - asked, wait);

    // One that starts waiting while they are held is served once they are let go within its wait.
    auto waiting = std::async(std::launch::async, [&] {
        return database.write([](refservice::Transaction& tx) {
            tx.exec("INSERT INTO rows VALUES(?)", 2);
            return tx.integer("SELECT COUNT(*) FROM rows");
        });
    });
    std::this_thread::sleep_for(wait / 4);
    let_go.set_value();
    for (auto& holder : holders)
        holder.join();
    EXPECT_EQ(waiting.get(), 3);

    const std::unique_ptr<PGconn, decltype(&PQfinish)> watcher(PQconnectdb(uri.c_str()), &PQfinish);
    EXPECT_EQ(sessions_on(watcher.get()), 2);
}

} // namespace
} // namespace refservice_test
