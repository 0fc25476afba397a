// Several matka-service programs on one PostgreSQL store, serving the same players at once: what one instance
// counts holds on the other, one killed in the middle of a burst loses no write it acknowledged, and a write run
// again after meeting another is reported once.
#include "tests/refservice/LoadClients.h"
#include "tests/support/PostgresCluster.h"
#include "tests/support/Processes.h"

#include <libpq-fe.h>

#include <array>
#include <atomic>
#include <chrono>
#include <limits>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace refservice_test {
namespace {

using refservice::Transaction;

Reply post(int port, const std::string& endpoint, const Fields& fields, const std::string& key = {})
{
    httplib::Client http("127.0.0.1", port);
    http.set_read_timeout(30);
    httplib::Headers headers;
    if (!key.empty())
        headers.emplace("Idempotency-Key", key);
    return Service::reply_of(
        http.Post(("/api/" + endpoint).c_str(), headers, encode(fields), "application/x-www-form-urlencoded"));
}

Json first(int port, const std::string& endpoint, const Fields& fields)
{
    const Reply reply = post(port, endpoint, fields);
    EXPECT_EQ(reply.status, 200) << endpoint << ": " << reply.body;
    return reply.json.is_array() && !reply.json.empty() ? reply.json[0] : Json::object();
}

std::string register_player(int port, const std::string& mobile)
{
    const Json record
        = first(port, "registerpass.php", { { "mobile", mobile }, { "password", "secret1" }, { "promocode", "" } });
    EXPECT_EQ(record.value("status", 0), 1) << record.dump();
    return record.value("vertoken", "");
}

// The guest sign-in, which the client sends as a GET.
Json guest(int port)
{
    const Reply reply = Service::reply_of(httplib::Client("127.0.0.1", port).Get("/api/playasguestlogin.php"));
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json.is_array() && !reply.json.empty() ? reply.json[0] : Json::object();
}

// How often a text occurs in another.
int occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Each test has a database of its own on the test program's cluster, and starts its instances on it.
class OnePostgresStore : public testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_POSTGRES();
        m_uri = test_support::PostgresCluster::shared()->create_database();
    }

    // An instance on a data directory of its own, listening on a loopback port of its own.
    std::unique_ptr<test_support::ServiceProcess> start_instance(std::vector<std::string> args = { "--quiet" })
    {
        args.insert(args.begin(), { "--store", m_uri });
        return std::make_unique<test_support::ServiceProcess>(args);
    }

    // The operator's command line on the store; returns what it printed.
    std::string operator_command(std::vector<std::string> args)
    {
        args.insert(args.begin(), { "--store", m_uri, "--data-dir", m_operator_dir.path().string() });
        std::string printed;
        EXPECT_EQ(test_support::run_service_program(args, printed), 0) << printed;
        return printed;
    }

    std::unique_ptr<refservice::Database> open_store()
    {
        return std::make_unique<refservice::Database>(refservice::PostgresStore { m_uri });
    }

    const std::string& uri() const { return m_uri; }

private:
    std::string m_uri;
    test_support::TempDir m_operator_dir;
};

TEST_F(OnePostgresStore, AGuessingLimitCountedOnOneInstanceHoldsOnTheOther)
{
    const auto a = start_instance();
    const auto b = start_instance();
    const std::array<int, 2> ports = { a->port(), b->port() };
    register_player(ports[0], "9000000801");
    const auto sign_in = [&](int instance, const std::string& password) {
        return first(ports[instance % 2], "loginpass.php", { { "tokenver", "9000000801" }, { "password", password } })
            .value("message", "");
    };
    // Five wrong passwords, taken in turn by the two instances, lock the number on both.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(sign_in(i, "wrong12"), "Invalid mobile number or password") << i;
    for (int instance = 0; instance < 2; ++instance)
        EXPECT_EQ(
            sign_in(instance, "secret1"), "Too many wrong passwords for this number. Please try again in 15 minutes")
            << instance;

    // Ten guest accounts from one address, made in turn by the two instances, are the address's hour.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(guest(ports[i % 2]).value("status", 0), 1) << i;
    for (int instance = 0; instance < 2; ++instance)
        EXPECT_EQ(guest(ports[instance]).value("message", ""),
            "Too many guest accounts from this network. Please try again in an hour")
            << instance;
}

// The code the service's log names for a number, which stands in for the SMS the player would get.
std::string logged_otp(const std::string& log, const std::string& mobile)
{
    const std::string tail = " for " + mobile + " (";
    const std::size_t end = log.rfind(tail);
    if (end == std::string::npos || end < 4)
        return {};
    return log.substr(end - 4, 4);
}

// What a player is handed by one instance, the other honours: a registration OTP, the session it opens, a
// payment page's handle and an Idempotency-Key's kept reply.
TEST_F(OnePostgresStore, WhatOneInstanceHandsOutTheOtherHonours)
{
    const auto a = start_instance({});
    const auto b = start_instance({});
    const int here = a->port();
    const int there = b->port();

    const Json sent = first(
        here, "register.php", { { "usermobile", "9000000841" }, { "promocode", "" }, { "password", "secret1" } });
    ASSERT_EQ(sent.value("status", 0), 1) << sent.dump();
    const Json registered = first(there, "registerotp.php",
        { { "otpver", logged_otp(a->log(), "9000000841") }, { "tokenver", sent.value("TokenOpt", "") } });
    ASSERT_EQ(registered.value("status", 0), 1) << registered.dump();
    const std::string token = registered.value("vertoken", "");
    EXPECT_EQ(first(here, "livewalletdata.php", { { "verToken", token } }).value("status", 0), 1);

    httplib::Client browser_here("127.0.0.1", here);
    httplib::Client browser_there("127.0.0.1", there);
    const auto opened = browser_here.Get(("/api/getway/index.php?amount=250&token=" + token).c_str());
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->status, 303) << opened->body;
    const std::string location = opened->get_header_value("Location");
    const auto paid = browser_there.Post(
        "/api/getway/index.php", location.substr(location.find('?') + 1), "application/x-www-form-urlencoded");
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->status, 303) << paid->body;
    const auto shown = browser_here.Get(("/api/getway/" + location).c_str());
    ASSERT_TRUE(shown);
    EXPECT_NE(shown->body.find("was added to your deposit wallet"), std::string::npos) << shown->body;

    const Fields deposit = { { "verToken", token }, { "amount", "500" }, { "Trastiposn", "BOTHWAYS0001" } };
    const Reply made = post(here, "depostierequest.php", deposit, "one-request");
    const Reply again = post(there, "depostierequest.php", deposit, "one-request");
    EXPECT_EQ(made.json[0].value("status", 0), 1) << made.body;
    EXPECT_EQ(again.body, made.body);
    EXPECT_EQ(open_store()->read([](Transaction& tx) {
        return tx.integer("SELECT COUNT(*) FROM deposits WHERE reference = 'BOTHWAYS0001'");
    }),
        1);
}

// What one client thread saw of its player's writes, by endpoint: those acknowledged, and those whose reply never
// came (they may or may not have been made).
struct Seen {
    static constexpr std::array<const char*, 4> endpoints
        = { "betplace.php", "depostierequest.php", "withrequest.php", "transferequest.php" };
    std::array<int, 4> acknowledged {};
    std::array<int, 4> unanswered {};
    std::vector<std::string> references;

    void note(const std::string& endpoint, const Fields& fields, std::optional<bool> accepted)
    {
        std::size_t kind = 0;
        while (kind < endpoints.size() && endpoint != endpoints[kind])
            ++kind;
        if (!accepted) {
            ++unanswered[kind];
            return;
        }
        if (!*accepted)
            return;
        ++acknowledged[kind];
        for (const auto& [name, value] : fields)
            if (name == "Trastiposn")
                references.push_back(value);
    }
};

TEST_F(OnePostgresStore, TwoInstancesServeTheSamePlayersAndOneKilledMidBurstLosesNothingAcknowledged)
{
    constexpr int players = 8;
    operator_command({ "add-market", "--name", "Kalyan", "--open", "23:58", "--close", "23:59" });
    const std::vector<std::string> args = { "--quiet", "--withdrawal-hours", "00:00-24:00" };
    const auto a = start_instance(args);
    const auto b = start_instance(args);
    const std::array<int, 2> ports = { a->port(), b->port() };
    std::vector<std::string> mobiles;
    std::vector<std::string> tokens;
    for (int i = 0; i < players; ++i) {
        mobiles.push_back("90000008" + std::to_string(10 + i));
        tokens.push_back(register_player(ports[i % 2], mobiles.back()));
        first(ports[i % 2], "changeupid.php",
            { { "verToken", tokens.back() }, { "Upiholeder", "Both Player" }, { "UPiId", "both@upi" } });
    }
    const std::unique_ptr<refservice::Database> store = open_store();
    operator_pass(*store, std::time(nullptr), 0);

    // Every player plays through both instances at once while the operator decides what waits; the first
    // instance dies without warning in the middle, and the second goes on serving the same players.
    std::vector<Seen> seen(2 * players);
    std::array<LoadCounts, 2> counts;
    std::array<std::atomic<bool>, 2> stop { false, false };
    std::vector<std::thread> clients;
    for (int i = 0; i < 2 * players; ++i)
        clients.emplace_back([&, i] {
            Seen& mine = seen[static_cast<std::size_t>(i)];
            run_player(ports[i % 2], tokens[i / 2], i, std::numeric_limits<int>::max(), counts[i % 2], stop[i % 2],
                [&](const std::string& endpoint, const Fields& fields, std::optional<bool> accepted) {
                    mine.note(endpoint, fields, accepted);
                });
        });
    std::atomic<bool> done { false };
    std::thread operator_thread([&] {
        for (int pass = 1; !done; ++pass) {
            EXPECT_NO_THROW(operator_pass(*store, std::time(nullptr), pass)) << "pass " << pass;
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    a->kill_hard();
    stop[0] = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    stop[1] = true;
    for (auto& client : clients)
        client.join();
    done = true;
    operator_thread.join();

    for (int instance = 0; instance < 2; ++instance) {
        EXPECT_EQ(counts[instance].server_errors, 0) << "instance " << instance;
        EXPECT_GT(counts[instance].answered, players) << "instance " << instance;
    }
    // The writes that met each other were run again without a word from the server on the instances' logs.
    for (const auto* instance : { a.get(), b.get() })
        EXPECT_EQ(instance->log().find("WARNING"), std::string::npos) << instance->log();
    EXPECT_NE(operator_command({ "audit" }).find("ledger consistent"), std::string::npos);
    EXPECT_EQ(unexplained_paise(*store), 0);

    // Each player's writes in the store: every one acknowledged by either instance, and no more than those and
    // the ones whose reply was lost with the killed instance.
    store->read([&](Transaction& tx) {
        EXPECT_EQ(tx.integer("SELECT COUNT(*) FROM accounts WHERE deposit_paise < 0 OR win_paise < 0 OR "
                             "unclear_paise < 0"),
            0);
        for (int player = 0; player < players; ++player) {
            const std::int64_t account
                = tx.integer("SELECT id FROM accounts WHERE mobile = ?", mobiles[player]).value();
            const std::array<std::int64_t, 4> stored = {
                tx.integer("SELECT COUNT(*) FROM bets WHERE account_id = ?", account).value(),
                tx.integer("SELECT COUNT(*) FROM deposits WHERE account_id = ?", account).value(),
                tx.integer("SELECT COUNT(*) FROM withdrawals WHERE account_id = ?", account).value(),
                tx.integer("SELECT COUNT(*) FROM ledger WHERE account_id = ? AND kind = 'transfer' AND wallet = 'win'",
                      account)
                    .value(),
            };
            for (std::size_t kind = 0; kind < Seen::endpoints.size(); ++kind) {
                int acknowledged = 0;
                int unanswered = 0;
                for (int instance = 0; instance < 2; ++instance) {
                    const Seen& client = seen[static_cast<std::size_t>(2 * player + instance)];
                    acknowledged += client.acknowledged[kind];
                    unanswered += client.unanswered[kind];
                }
                EXPECT_GE(stored[kind], acknowledged) << Seen::endpoints[kind] << " of player " << player;
                EXPECT_LE(stored[kind], acknowledged + unanswered) << Seen::endpoints[kind] << " of player " << player;
            }
            for (int instance = 0; instance < 2; ++instance)
                for (const std::string& reference : seen[static_cast<std::size_t>(2 * player + instance)].references)
                    EXPECT_EQ(tx.integer("SELECT account_id FROM deposits WHERE reference = ?", reference), account)
                        << reference;
        }
    });
}

// A write that meets a concurrent one on PostgreSQL runs its body again; the request it made is logged once, by
// the try that committed. The test's own transaction holds the player's old Idempotency-Key, which the request
// lets go of after its work, so the request's first try waits for it and fails when it commits.
TEST_F(OnePostgresStore, AWriteRunAgainAfterAConflictLogsItsRequestOnce)
{
    const auto service = start_instance({ "--withdrawal-hours", "00:00-24:00" });
    const std::string token = register_player(service->port(), "9000000831");
    first(service->port(), "changeupid.php",
        { { "verToken", token }, { "Upiholeder", "Retry Player" }, { "UPiId", "retry@upi" } });
    const std::unique_ptr<refservice::Database> store = open_store();
    const std::int64_t account = store->read(
        [](Transaction& tx) { return tx.integer("SELECT id FROM accounts WHERE mobile = '9000000831'").value(); });
    store->write([&](Transaction& tx) {
        refservice::move_money(tx, account, refservice::WalletKind::win, 100000, "test credit", 0, std::time(nullptr));
    });

    const struct {
        const char* endpoint;
        Fields fields;
        const char* logged;
        const char* table;
    } cases[] = {
        { "depostierequest.php", { { "verToken", token }, { "amount", "500" }, { "Trastiposn", "RETRY0000001" } },
            "deposit request ", "deposits" },
        { "withrequest.php", { { "verToken", token }, { "WithAMount", "500" }, { "type", "1" } }, "withdrawal request ",
            "withdrawals" },
    };
    for (const auto& c : cases) {
        store->write([&](Transaction& tx) {
            tx.exec("INSERT INTO action_keys(account_id, idempotency_key, endpoint, reply, created_at) VALUES(?, "
                    "'OLD-KEY', ?, '[]', 0)",
                account, c.endpoint);
        });
        std::unique_ptr<PGconn, decltype(&PQfinish)> holder(PQconnectdb(uri().c_str()), &PQfinish);
        ASSERT_EQ(PQstatus(holder.get()), CONNECTION_OK);
        PQclear(PQexec(holder.get(), "BEGIN"));
        PQclear(PQexec(holder.get(), "UPDATE action_keys SET reply = reply WHERE idempotency_key = 'OLD-KEY'"));

        Reply reply;
        std::thread request(
            [&] { reply = post(service->port(), c.endpoint, c.fields, std::string("NEW-KEY-") + c.endpoint); });
        const auto waiting = [&] {
            return store->read([](Transaction& tx) {
                return tx.integer("SELECT COUNT(*) FROM pg_locks WHERE NOT granted").value_or(0) > 0;
            });
        };
        for (int i = 0; i < 500 && !waiting(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(waiting()) << c.endpoint;
        PQclear(PQexec(holder.get(), "COMMIT"));
        request.join();

        ASSERT_EQ(reply.status, 200) << c.endpoint;
        EXPECT_EQ(reply.json[0]["status"], 1) << reply.body;
        EXPECT_EQ(occurrences(service->log(), c.logged), 1) << c.endpoint << ":\n" << service->log();
        EXPECT_EQ(store->read([&](Transaction& tx) {
            return tx.integer(std::string("SELECT COUNT(*) FROM ") + c.table + " WHERE account_id = ?", account);
        }),
            1)
            << c.endpoint;
    }
}

} // namespace
} // namespace refservice_test
