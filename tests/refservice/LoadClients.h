// The players of the load tests: each posts a fixed number of mixed requests (bets, deposits, withdrawals,
// transfers) from its own thread and counts what it saw. Beside them, an operator on its own connection to the
// store approves deposits, credits unclear wallets and decides withdrawals, as the command line would.
#pragma once

#include "refservice/Database.h"
#include "refservice/Ledger.h"
#include "refservice/Payments.h"
#include "tests/refservice/ServiceFixture.h"

#include <atomic>
#include <functional>
#include <optional>
#include <random>

namespace refservice_test {

struct LoadCounts {
    std::atomic<int> answered { 0 };
    std::atomic<int> server_errors { 0 };
    std::atomic<int> unanswered { 0 };
    std::atomic<int> accepted { 0 };
};

inline Fields load_request(std::mt19937& random, const std::string& token, int client, int step, std::string& endpoint)
{
    switch (random() % 5) {
    case 0:
    case 1: {
        const int points = 1 + static_cast<int>(random() % 40);
        endpoint = "betplace.php";
        return { { "verToken", token },
            { "SelectBtn", bets_json({ { points, static_cast<long long>(random() % 10) } }) }, { "market", "1" },
            { "amount", std::to_string(points) }, { "panna", "1" }, { "opneclose", std::to_string(1 + random() % 2) } };
    }
    case 2:
        endpoint = "depostierequest.php";
        return { { "verToken", token }, { "amount", std::to_string(100 + random() % 400) },
            { "Trastiposn",
                "LOAD" + std::to_string(client) + "X" + std::to_string(step) + "X" + std::to_string(random()) } };
    case 3:
        endpoint = "withrequest.php";
        return { { "verToken", token }, { "WithAMount", std::to_string(500 + random() % 200) }, { "type", "1" } };
    default:
        endpoint = "transferequest.php";
        return { { "verToken", token }, { "amount", std::to_string(50 + random() % 100) } };
    }
}

// What a caller may learn of each request of a run: its endpoint and fields, and whether it was accepted (nothing
// when its reply never came).
using EachRequest
    = std::function<void(const std::string& endpoint, const Fields& fields, std::optional<bool> accepted)>;

// One player's run against host:port; a refused connection (the service was killed) ends it early.
inline void run_player(int port, const std::string& token, int client, int requests, LoadCounts& counts,
    const std::atomic<bool>& stop, const EachRequest& each = {})
{
    std::mt19937 random(static_cast<unsigned>(client * 7919 + 1));
    httplib::Client http("127.0.0.1", port);
    http.set_keep_alive(true);
    http.set_tcp_nodelay(true);
    http.set_read_timeout(20);
    for (int step = 0; step < requests && !stop; ++step) {
        std::string endpoint;
        const Fields fields = load_request(random, token, client, step, endpoint);
        auto result = http.Post(("/api/" + endpoint).c_str(), encode(fields), "application/x-www-form-urlencoded");
        if (!result) {
            ++counts.unanswered;
            if (each)
                each(endpoint, fields, std::nullopt);
            return;
        }
        ++counts.answered;
        if (result->status >= 500)
            ++counts.server_errors;
        const Json reply = Json::parse(result->body, nullptr, false);
        const bool accepted = reply.is_array() && !reply.empty() && reply[0].value("status", 0) == 1;
        counts.accepted += accepted;
        if (each)
            each(endpoint, fields, accepted);
    }
}

// One pass of the operator over what waits: every pending deposit approved, every third withdrawal rejected,
// the rest paid, and an unclear credit for each account.
inline void operator_pass(refservice::Database& database, std::int64_t now, int pass)
{
    database.write([&](refservice::Transaction& tx) {
        std::vector<std::int64_t> deposits, withdrawals, accounts;
        {
            auto statement = tx.query("SELECT id FROM deposits WHERE state = 0");
            while (statement.step())
                deposits.push_back(statement.integer(0));
        }
        {
            auto statement = tx.query("SELECT id FROM withdrawals WHERE state = 0");
            while (statement.step())
                withdrawals.push_back(statement.integer(0));
        }
        {
            auto statement = tx.query("SELECT id FROM accounts");
            while (statement.step())
                accounts.push_back(statement.integer(0));
        }
        for (std::int64_t id : deposits)
            refservice::approve_deposit(tx, id, now);
        for (std::int64_t id : withdrawals) {
            if (id % 3 == 0)
                refservice::reject_withdrawal(tx, id, now);
            else
                refservice::approve_withdrawal(tx, id);
        }
        for (std::int64_t account : accounts)
            refservice::credit_unclear(tx, account, 1, 20000 + pass * 100, 1, 5, 1, now);
    });
}

// Money cannot appear or vanish: what the accounts hold is what came in (approved deposits, unclear credits,
// winnings) less what went out (stakes, withdrawals not rejected).
inline std::int64_t unexplained_paise(refservice::Database& database)
{
    return database.read([](refservice::Transaction& tx) {
        const auto sum = [&](const char* sql) { return tx.integer(sql).value_or(0); };
        const std::int64_t held
            = sum("SELECT COALESCE(SUM(deposit_paise + win_paise + unclear_paise), 0) FROM accounts");
        const std::int64_t in = sum("SELECT COALESCE(SUM(amount_paise), 0) FROM deposits WHERE state = 1")
            + sum("SELECT COALESCE(SUM(amount_paise), 0) FROM unclear_entries")
            + sum("SELECT COALESCE(SUM(win_paise), 0) FROM bets");
        const std::int64_t out = sum("SELECT COALESCE(SUM(points * 100), 0) FROM bets")
            + sum("SELECT COALESCE(SUM(amount_paise), 0) FROM withdrawals WHERE state != 3");
        return held - (in - out);
    });
}

} // namespace refservice_test
