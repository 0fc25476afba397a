// An in-process service on a free loopback port, with its own store and a clock the test sets, and a client
// that posts forms to it the way the phone client does.
#pragma once

#include "refservice/Accounts.h"
#include "refservice/ActionKeys.h"
#include "refservice/Database.h"
#include "refservice/Form.h"
#include "refservice/LocalTime.h"
#include "refservice/Log.h"
#include "refservice/Markets.h"
#include "refservice/Operator.h"
#include "refservice/Schema.h"
#include "refservice/Secrets.h"
#include "refservice/Server.h"
#include "tests/refservice/TestStores.h"
#include "tests/support/Processes.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <vector>

namespace refservice_test {

using Json = nlohmann::json;
using Fields = std::vector<std::pair<std::string, std::string>>;

// 10:00 local time on a Tuesday.
inline const std::string test_day = "2026-12-22";
// The time is passed on as minutes since midnight: at(10, 30) asks for minute 630 of the test day.
inline std::int64_t at(int hour, int minute = 0)
{
    return refservice::epoch_at(test_day, hour * 60 + minute);
}

// Keeps the order of the fields and sends repeated names as they are. Both sides are
// percent-encoded, so { "a", "1" }, { "b", "x&y" } becomes a=1&b=x%26y.
inline std::string encode(const Fields& fields)
{
    std::string body;
    for (const auto& [name, value] : fields) {
        // Every pair adds at least its equals sign, so an empty body means the first pair, which
        // takes no separator.
        if (!body.empty())
            body += '&';
        body += httplib::detail::encode_query_param(name) + "=" + httplib::detail::encode_query_param(value);
    }
    return body;
}

// The store that the services of the running test keep their data in: SQLite unless the test is one of a suite on
// both stores.
inline StoreKind& store_of_this_test()
{
    static StoreKind kind = StoreKind::sqlite;
    return kind;
}

// A suite whose every test runs once on each store, with the same expectations:
//     using Betting = OnBothStores;
//     INSTANTIATE_TEST_SUITE_P(BothStores, Betting, both_stores, store_name);
//     TEST_P(Betting, ...) { Service service; ... }
// The store is chosen when the fixture is made, so a fixture that holds a Service gets it too.
class OnBothStores : public testing::TestWithParam<StoreKind> {
protected:
    OnBothStores()
    {
        const bool absent = GetParam() == StoreKind::postgresql && !test_support::PostgresCluster::shared();
        store_of_this_test() = absent ? StoreKind::sqlite : GetParam();
    }
    ~OnBothStores() override { store_of_this_test() = StoreKind::sqlite; }

    void SetUp() override
    {
        if (GetParam() == StoreKind::postgresql && !test_support::PostgresCluster::shared())
            GTEST_SKIP() << test_support::PostgresCluster::absent_reason();
    }

    // What puts the program on this test's store: nothing on SQLite (the data directory's file), and on PostgreSQL
    // --store with a database of this test's own, the same one at every call.
    std::vector<std::string> store_flags()
    {
        if (GetParam() == StoreKind::sqlite)
            return {};
        if (m_store_uri.empty())
            m_store_uri = test_support::PostgresCluster::shared()->create_database();
        return { "--store", m_store_uri };
    }

    // The same store opened by the test itself, beside a program that runs on the data directory.
    std::unique_ptr<refservice::Database> open_this_store(const std::filesystem::path& data_dir)
    {
        if (GetParam() == StoreKind::sqlite)
            return std::make_unique<refservice::Database>(data_dir / "service.db");
        return std::make_unique<refservice::Database>(refservice::PostgresStore { store_flags()[1] });
    }

    // The arguments with the store flags put in front.
    std::vector<std::string> on_store(std::vector<std::string> args)
    {
        std::vector<std::string> flags = store_flags();
        args.insert(args.begin(), flags.begin(), flags.end());
        return args;
    }

private:
    std::string m_store_uri;
};

// A status of 0 means that no answer arrived at all. A body that is not JSON leaves json as a
// discarded value, while body still holds the text.
struct Reply {
    int status = 0;
    Json json;
    std::string body;
};

class Service {
public:
    explicit Service(refservice::Settings settings = {}) : m_settings(std::move(settings))
    {
        refservice::log::set_quiet(true);
        refservice::secrets::initialise();
        m_settings.data_dir = m_dir.path();
        m_store_location = new_store_location(store_of_this_test(), m_dir);
        m_database = open_store_at(store_of_this_test(), m_store_location);
        refservice::create_schema(*m_database);
        m_context = std::make_unique<refservice::Context>(
            refservice::Context { *m_database, m_settings, [this] { return m_now.load(); } });
        m_server = std::make_unique<refservice::Server>(*m_context, std::nullopt);
        m_port = m_server->bind("127.0.0.1", 0);
        m_thread = std::thread([this] { m_server->run(); });
        // Wait until the server accepts.
        for (int i = 0; i < 200 && !client().Get("/"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    ~Service()
    {
        // Stopping makes run() return, and without that the join would wait forever. The join has
        // to come before the members go, because destroying a thread that is still joinable ends
        // the program.
        m_server->stop();
        m_thread.join();
    }

    int port() const { return m_port; }
    void set_time(std::int64_t epoch) { m_now = epoch; }
    refservice::Context& context() { return *m_context; }
    // The service's store on a connection of the caller's own, as the operator's command line opens it.
    std::unique_ptr<refservice::Database> open_store_again() const
    {
        return open_store_at(store_of_this_test(), m_store_location);
    }

    // Each request gets a new client and so its own connection, which leaves no connection state
    // shared between requests.
    httplib::Client client() const
    {
        httplib::Client client("127.0.0.1", m_port);
        client.set_read_timeout(30);
        client.set_tcp_nodelay(true);
        return client;
    }

    Reply post(const std::string& endpoint, const Fields& fields) const { return post_raw(endpoint, encode(fields)); }

    // Sends the body exactly as given, so a test can also post a form that encode would never
    // produce.
    Reply post_raw(const std::string& endpoint, const std::string& body) const
    {
        return reply_of(client().Post(("/api/" + endpoint).c_str(), body, "application/x-www-form-urlencoded"));
    }

    Reply get(const std::string& path) const { return reply_of(client().Get(path.c_str())); }

    static Reply reply_of(const httplib::Result& result)
    {
        Reply reply;
        if (!result)
            return reply;
        reply.status = result->status;
        reply.body = result->body;
        // The last argument turns exceptions off: a body that is not JSON gives a discarded value,
        // which is neither an array nor an object.
        reply.json = Json::parse(result->body, nullptr, false);
        return reply;
    }

    // The first record of an array reply.
    Json first(const std::string& endpoint, const Fields& fields) const
    {
        const Reply reply = post(endpoint, fields);
        EXPECT_EQ(reply.status, 200) << endpoint << ": " << reply.body;
        if (!reply.json.is_array() || reply.json.empty()) {
            ADD_FAILURE() << endpoint << " did not answer with records: " << reply.body;
            // An empty object lets callers go on with value("status", 0) and get 0, where a null
            // value would throw.
            return Json::object();
        }
        return reply.json[0];
    }

    // A registered player with its token.
    std::string player(const std::string& mobile, const std::string& password = "secret1")
    {
        const Json record
            = first("registerpass.php", { { "mobile", mobile }, { "password", password }, { "promocode", "" } });
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. A failed registration therefore gives an empty token.
        EXPECT_EQ(record.value("status", 0), 1) << record.dump();
        return record.value("vertoken", "");
    }

    // Deposit money the way a player gets it: a deposit request that the operator approves.
    void fund(const std::string& token, double deposit_rupees)
    {
        // Static, so the references stay distinct across calls and across Services in one process:
        // UTR100000001, then UTR100000002.
        static int reference = 0;
        const Json record = first("depostierequest.php",
            { { "verToken", token }, { "amount", number(deposit_rupees) },
                { "Trastiposn", "UTR" + std::to_string(100000000 + ++reference) } });
        // A failure here leaves only this method; the calling test runs on unless it checks for
        // it.
        ASSERT_EQ(record.value("status", 0), 1) << record.dump();
        // Takes the newest deposit to be the one just requested, so no other deposit may be made
        // at the same time.
        const auto id = m_database->read(
            [](refservice::Transaction& tx) { return tx.integer("SELECT MAX(id) FROM deposits").value_or(0); });
        refservice::operator_commands::decide_deposit(*m_context, id, refservice::operator_commands::Verdict::approve);
    }

    // Winnings the way a player may get them without a draw: an unclear credit moved over by the player.
    void fund_winnings(const std::string& token, const std::string& mobile, int rupees)
    {
        // Adds a market only when the store has none, so repeated calls do not pile them up and a
        // test's own markets are left as they are.
        if (m_database->read([](refservice::Transaction& tx) { return !tx.integer("SELECT id FROM markets"); }))
            add_market("Fixture", "23:00", "23:30");
        // The credit finds the player by mobile and the transfer below by token, so both arguments
        // must belong to the same player.
        refservice::operator_commands::credit_unclear(*m_context, mobile, 1, std::to_string(rupees), 1, 5, "open");
        const Json record
            = first("transferequest.php", { { "verToken", token }, { "amount", std::to_string(rupees) } });
        ASSERT_EQ(record.value("status", 0), 1) << record.dump();
    }

    std::int64_t add_market(const std::string& name, const std::string& open, const std::string& close)
    {
        refservice::operator_commands::add_market(*m_context, name, open, close);
        // The highest id is that of the market just added, provided nothing else adds one in
        // between.
        return m_database->read(
            [](refservice::Transaction& tx) { return tx.integer("SELECT MAX(id) FROM markets").value_or(0); });
    }

    Json wallet(const std::string& token) const { return first("livewalletdata.php", { { "verToken", token } }); }

    // Writes an amount as a person would type it. 150 goes from "150.000000" to "150." to "150",
    // and 12.5 becomes "12.5". The decimal point stops the trimming, so the zeros of 100 survive.
    static std::string number(double value)
    {
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
        return text;
    }

private:
    test_support::TempDir m_dir;
    refservice::Settings m_settings;
    std::string m_store_location;
    std::unique_ptr<refservice::Database> m_database;
    // Atomic, because the test sets it while the server's thread reads it. The clock starts at
    // 10:00 on the test day and moves only through set_time.
    std::atomic<std::int64_t> m_now { at(10) };
    std::unique_ptr<refservice::Context> m_context;
    std::unique_ptr<refservice::Server> m_server;
    int m_port = 0;
    std::thread m_thread;
};

// The program run through the shell, with what it printed on both streams.
inline int run_program(const std::string& arguments, std::string& printed)
{
    const std::string command = (test_support::binary_dir() / "matka-service").string() + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        printed.append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The kinds of JSON value a client record field reads.
enum class Kind { text, integer, number };

using Shape = std::map<std::string, Kind>;

// Checks that each listed key is present and of the right kind. Keys outside the shape are allowed
// and values are not compared.
inline void expect_shape(const Json& record, const Shape& shape, const std::string& what)
{
    ASSERT_TRUE(record.is_object()) << what << ": " << record.dump();
    for (const auto& [key, kind] : shape) {
        // Fatal, because reading a missing key from a const JSON object is undefined.
        ASSERT_TRUE(record.contains(key)) << what << " lacks " << key << ": " << record.dump();
        const Json& value = record[key];
        switch (kind) {
        case Kind::text:
            EXPECT_TRUE(value.is_string()) << what << "." << key << ": " << value.dump();
            break;
        case Kind::integer:
            // Strict: 5 passes and 5.0 does not.
            EXPECT_TRUE(value.is_number_integer()) << what << "." << key << ": " << value.dump();
            break;
        case Kind::number:
            // Accepts whole and fractional values alike, so an amount may arrive as 100 or as
            // 100.5.
            EXPECT_TRUE(value.is_number()) << what << "." << key << ": " << value.dump();
            break;
        }
    }
}

// The records the client reads, key by key.
inline const Shape profile_shape = { { "vertoken", Kind::text }, { "status", Kind::integer }, { "userid", Kind::text },
    { "name", Kind::text }, { "mobile", Kind::text }, { "image", Kind::text }, { "email", Kind::text },
    { "wallet", Kind::number }, { "UnclearWallet", Kind::number }, { "winamoiunt", Kind::number },
    { "withlimit", Kind::integer }, { "Depostielimit", Kind::number }, { "promocode", Kind::text },
    { "whatapp", Kind::integer }, { "adminmobile", Kind::integer }, { "telegram", Kind::text },
    { "friends", Kind::integer }, { "upiid", Kind::text }, { "holderupi", Kind::text }, { "account", Kind::text },
    { "holderbank", Kind::text }, { "ifsccode", Kind::text }, { "bankname", Kind::text }, { "message", Kind::text },
    { "withdrawal_rules", Kind::text } };
inline const Shape response_data_shape
    = { { "status", Kind::integer }, { "TokenOpt", Kind::text }, { "message", Kind::text } };
inline const Shape wallet_shape = { { "status", Kind::integer }, { "wallet", Kind::number },
    { "WinAmount", Kind::number }, { "UnclearWallet", Kind::number }, { "message", Kind::text } };
inline const Shape status_shape
    = { { "status", Kind::integer }, { "winamount", Kind::number }, { "message", Kind::text } };
inline const Shape market_shape = { { "id", Kind::integer }, { "marketname", Kind::text }, { "result", Kind::text },
    { "opentime", Kind::text }, { "closetime", Kind::text } };
inline const Shape panna_shape
    = { { "status", Kind::integer }, { "id", Kind::integer }, { "pannaname", Kind::text }, { "message", Kind::text } };
inline const Shape upi_shape = { { "name", Kind::text }, { "image", Kind::text } };
inline const Shape request_shape = { { "status", Kind::integer }, { "Amount", Kind::number }, { "Type", Kind::text },
    { "passyafall", Kind::integer }, { "Time", Kind::text }, { "tax", Kind::number }, { "paidamount", Kind::number },
    { "message", Kind::text } };
inline const Shape bet_shape = { { "status", Kind::integer }, { "marketname", Kind::text }, { "amount", Kind::number },
    { "panna", Kind::integer }, { "number", Kind::integer }, { "numberstring", Kind::text },
    { "opneclose", Kind::integer }, { "time", Kind::text }, { "winning", Kind::number } };
inline const Shape pagination_shape
    = { { "current_page", Kind::integer }, { "total_pages", Kind::integer }, { "total_records", Kind::integer } };
// A time and seven day columns, every one of them text, so a cell without a value must still be a
// string and not null.
inline const Shape chart_row_shape
    = { { "time", Kind::text }, { "day0", Kind::text }, { "day1", Kind::text }, { "day2", Kind::text },
          { "day3", Kind::text }, { "day4", Kind::text }, { "day5", Kind::text }, { "day6", Kind::text } };

// Each pair is a value and then an index: { { 10, 3 } } gives {"bets":[{"index":3,"value":10}]},
// with the keys in alphabetical order.
inline std::string bets_json(const std::vector<std::pair<long long, long long>>& bets)
{
    // Starts as an array, so that no bets gives an empty list and not null.
    Json list = Json::array();
    for (const auto& [value, index] : bets)
        list.push_back({ { "value", value }, { "index", index } });
    return Json { { "bets", list } }.dump();
}

} // namespace refservice_test
