// Eight players at once against the in-process service, with an operator deciding requests beside them: no
// request fails with a 5xx, and afterwards the ledger sums to every balance and no money is unexplained.
#include "tests/refservice/LoadClients.h"

#include <thread>

namespace refservice_test {
namespace {

using Load = OnBothStores;
INSTANTIATE_TEST_SUITE_P(BothStores, Load, both_stores, store_name);

TEST_P(Load, EightPlayersAndAnOperatorKeepTheLedgerWhole)
{
    constexpr int players = 8;
    constexpr int requests = 150;
    Service service;
    service.add_market("Kalyan", "15:00", "17:00");
    std::vector<std::string> tokens;
    for (int i = 0; i < players; ++i) {
        tokens.push_back(service.player("90000005" + std::to_string(10 + i)));
        service.fund(tokens.back(), 2000);
        service.first("changeupid.php",
            { { "verToken", tokens.back() }, { "Upiholeder", "Load Player" }, { "UPiId", "load@upi" } });
    }
    service.set_time(at(14));

    // The operator works on a connection of its own, as the command line does.
    const std::unique_ptr<refservice::Database> operator_store = service.open_store_again();
    LoadCounts counts;
    std::atomic<bool> stop { false };
    std::atomic<bool> done { false };
    std::thread operator_thread([&] {
        for (int pass = 0; !done; ++pass) {
            operator_pass(*operator_store, at(14), pass);
            if (pass == 5)
                refservice::operator_commands::declare_result(service.context(), 1, "open", 123, test_day);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    });
    std::vector<std::thread> threads;
    for (int i = 0; i < players; ++i)
        threads.emplace_back([&, i] { run_player(service.port(), tokens[i], i, requests, counts, stop); });
    for (auto& thread : threads)
        thread.join();
    done = true;
    operator_thread.join();

    EXPECT_EQ(counts.answered, players * requests);
    EXPECT_EQ(counts.unanswered, 0);
    EXPECT_EQ(counts.server_errors, 0);
    EXPECT_GT(counts.accepted, players * requests / 4);
    const auto audit = refservice::operator_commands::audit(service.context());
    EXPECT_TRUE(audit.consistent) << audit.text;
    EXPECT_EQ(unexplained_paise(service.context().database), 0);
}

} // namespace
} // namespace refservice_test
