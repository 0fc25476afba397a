// The service killed with SIGKILL in the middle of a load, several times: after each restart the ledger still
// sums to the balances and no money is unexplained.
#include "tests/refservice/LoadClients.h"
#include "tests/support/Processes.h"

#include <atomic>
#include <string_view>
#include <thread>
#include <vector>

namespace refservice_test {
namespace {

// The players' threads end with the round whatever the round does, so a failed step is a test failure, not
// an abort of the whole test program.
struct PlayerThreads {
    std::atomic<bool> stop { false };
    std::vector<std::thread> threads;
    void join()
    {
        stop = true;
        for (auto& thread : threads)
            if (thread.joinable())
                thread.join();
    }
    ~PlayerThreads() { join(); }
};

// A second writer beside a loaded service can find the store locked for longer than its busy wait; an
// operator would try again, and so does the test.
void operator_pass_retrying(refservice::Database& store, int pass)
{
    for (int attempt = 1;; ++attempt) {
        try {
            operator_pass(store, std::time(nullptr), pass);
            return;
        } catch (const refservice::DatabaseError& e) {
            if (attempt == 5 || std::string_view(e.what()).find("database is locked") == std::string_view::npos)
                throw;
        }
    }
}

using Kill = OnBothStores;
INSTANTIATE_TEST_SUITE_P(BothStores, Kill, both_stores, store_name);

TEST_P(Kill, SigkillMidLoadLeavesTheLedgerConsistent)
{
    constexpr int players = 8;
    test_support::TempDir data;
    std::string output;
    ASSERT_EQ(test_support::run_service_program(on_store({ "--data-dir", data.path().string(), "add-market", "--name",
                                                    "Kalyan", "--open", "23:58", "--close", "23:59" }),
                  output),
        0)
        << output;
    std::vector<std::string> tokens;
    {
        test_support::ServiceProcess service(data.path(), on_store({ "--quiet" }));
        httplib::Client http("127.0.0.1", service.port());
        for (int i = 0; i < players; ++i) {
            const std::string mobile = "90000006" + std::to_string(10 + i);
            auto reply = http.Post("/api/registerpass.php",
                encode({ { "mobile", mobile }, { "password", "secret1" }, { "promocode", "" } }),
                "application/x-www-form-urlencoded");
            ASSERT_TRUE(reply);
            tokens.push_back(Json::parse(reply->body)[0]["vertoken"]);
            http.Post("/api/changeupid.php",
                encode({ { "verToken", tokens.back() }, { "Upiholeder", "Kill Player" }, { "UPiId", "kill@upi" } }),
                "application/x-www-form-urlencoded");
            http.Post("/api/depostierequest.php",
                encode({ { "verToken", tokens.back() }, { "amount", "3000" },
                    { "Trastiposn", "KILLSEED" + std::to_string(i) } }),
                "application/x-www-form-urlencoded");
        }
    }
    const std::unique_ptr<refservice::Database> opened = open_this_store(data.path());
    refservice::Database& store = *opened;

    for (int round = 0; round < 3; ++round) {
        // Withdrawals are part of the load whatever the time of day the test runs at.
        test_support::ServiceProcess service(data.path(), on_store({ "--quiet", "--withdrawal-hours", "00:00-24:00" }));
        LoadCounts counts;
        PlayerThreads players_playing;
        for (int i = 0; i < players; ++i)
            players_playing.threads.emplace_back([&, i] {
                run_player(service.port(), tokens[i], round * 100 + i, 100000, counts, players_playing.stop);
            });
        // The operator decides requests while the players play, then the service dies without warning.
        for (int pass = 0; pass < 4; ++pass) {
            ASSERT_NO_THROW(operator_pass_retrying(store, pass)) << "round " << round;
            std::this_thread::sleep_for(std::chrono::milliseconds(60 + 20 * round));
        }
        service.kill_hard();
        players_playing.join();
        EXPECT_EQ(counts.server_errors, 0) << "round " << round;
        EXPECT_GT(counts.answered, 0) << "round " << round;

        test_support::ServiceProcess restarted(data.path(), on_store({ "--quiet" }));
        ASSERT_EQ(
            test_support::run_service_program(on_store({ "--data-dir", data.path().string(), "audit" }), output), 0)
            << output;
        EXPECT_NE(output.find("ledger consistent"), std::string::npos) << output;
        EXPECT_EQ(unexplained_paise(store), 0) << "round " << round;
        httplib::Client http("127.0.0.1", restarted.port());
        auto wallet = http.Post(
            "/api/livewalletdata.php", encode({ { "verToken", tokens[0] } }), "application/x-www-form-urlencoded");
        ASSERT_TRUE(wallet);
        EXPECT_EQ(Json::parse(wallet->body)[0]["status"], 1);
    }
}

} // namespace
} // namespace refservice_test
