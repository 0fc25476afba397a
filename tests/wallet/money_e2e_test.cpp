// The money panels against matka-service: the demo player reports a manual deposit that the operator approves,
// records bank and UPI details, withdraws from the winnings and moves money out of the unclear wallet. Each step
// is one run of the headless client on the same data directory, and after each the home labels equal what the
// service's ledger says.
#include "tests/support/Processes.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>

namespace {

using nlohmann::json;

struct Balances {
    double deposit = 0, winnings = 0, unclear = 0;
    bool operator==(const Balances&) const = default;
};

void PrintTo(const Balances& b, std::ostream* os)
{
    *os << "{" << b.deposit << ", " << b.winnings << ", " << b.unclear << "}";
}

class MoneyEndToEnd : public testing::Test {
protected:
    MoneyEndToEnd()
    {
        json reply = post("loginpass.php", { { "tokenver", "9876543210" }, { "password", "matka123" } });
        m_token = reply.at(0).at("vertoken").get<std::string>();
    }

    json post(const std::string& endpoint, const httplib::Params& fields)
    {
        httplib::Client client("127.0.0.1", service.port());
        auto reply = client.Post(("/api/" + endpoint).c_str(), fields);
        if (!reply)
            throw std::runtime_error("no reply from " + endpoint);
        return json::parse(reply->body);
    }
    // What the service's ledger holds now.
    Balances ledger()
    {
        json wallet = post("livewalletdata.php", { { "verToken", m_token } }).at(0);
        return { wallet.at("wallet").get<double>(), wallet.at("WinAmount").get<double>(),
            wallet.at("UnclearWallet").get<double>() };
    }

    // One run of the client: signed in already (the stored token is validated), the step's lines, then the
    // home labels.
    test_support::HeadlessRun step(const std::string& lines, const std::string& start = "wait 3\nwait 2\n")
    {
        auto run = test_support::run_headless(service,
            start + lines
                + "dump @UserDataManager.HomeMainWallet\ndump @UserDataManager.HomeLiveWallet\n"
                  "dump @UserDataManager.HomeUnclearWallet\nquit\n",
            client.path());
        EXPECT_EQ(run.exit_code, 0) << run.log_text();
        EXPECT_TRUE(run.lines_of("error").empty()) << run.lines_of("error").front().dump();
        EXPECT_EQ(run.lines_of("screen").back().value("name", ""), "Lobby");
        return run;
    }
    static Balances labels(const test_support::HeadlessRun& run)
    {
        auto number = [&](const char* name) { return std::stod(run.node(name).value("text", "")); };
        return { number("/HomeMainWallet"), number("/HomeLiveWallet"), number("/HomeUnclearWallet") };
    }
    static std::string popup(const test_support::HeadlessRun& run) { return run.node("/ErrorText").value("text", ""); }

    // The withdrawal is made whatever the time of day the test runs at.
    test_support::ServiceProcess service { { "--demo", "--withdrawal-hours", "00:00-24:00" } };
    test_support::TempDir client;

private:
    std::string m_token;
};

TEST_F(MoneyEndToEnd, EveryMoneyStepLeavesTheHomeLabelsOnTheLedger)
{
    const std::string sign_in = "wait 3\nset @Login.UsermobileLogin 9876543210\nset @Login.PasswordLogin matka123\n"
                                "tap-op Login.LoginWithPassword\nwait 2\n";
    const Balances start = labels(step("", sign_in));
    EXPECT_EQ(start, ledger());

    // A manual deposit waits for the operator; the refresh control shows it once approved.
    auto reported = step("tap SideFunds\nwait 1\ntap FundDeposit\nset @Depostie.AmountInput 500\n"
                         "set @Depostie.TranstionInput UTR778899001122\ntap-op Depostie.RequestDeposite\nwait 0.5\n"
                         "dump @UserDataManager.ErrorText\n");
    EXPECT_FALSE(popup(reported).empty()) << "the service's sentence is shown";
    EXPECT_EQ(labels(reported), start);
    EXPECT_EQ(ledger(), start);
    std::string deposit_id;
    std::istringstream pending(service.operator_command({ "pending" }));
    for (std::string line; std::getline(pending, line);) {
        if (line.find("UTR778899001122") != std::string::npos)
            std::istringstream(line) >> deposit_id >> deposit_id;
    }
    ASSERT_FALSE(deposit_id.empty()) << service.operator_command({ "pending" });
    service.operator_command({ "approve-deposit", deposit_id });
    auto refreshed = step("tap-op LiveWallet.RotateImage\nwait 1\n");
    Balances after_deposit = start;
    after_deposit.deposit += 500;
    EXPECT_EQ(labels(refreshed), after_deposit);
    EXPECT_EQ(ledger(), after_deposit);
    const auto requests = refreshed.lines_of("request");
    EXPECT_TRUE(std::ranges::any_of(requests, [](const json& r) {
        return r.value("url", "").ends_with("/livewallet.php");
    })) << "the balances came by the refresh control";

    // Payout details, kept by the service and in the client's store.
    auto details = step("tap SideFunds\nwait 1\ntap FundPayout\nset @AddBank.AccountNumberInput 123456789012\n"
                        "set @AddBank.IFSCCodeInput SBIN0001234\nset @AddBank.BankHolderInput Asha Rao\n"
                        "set @AddBank.BankNameInput State Bank\ntap-op AddBank.UpdateBank\nwait 0.5\n"
                        "set @AddBank.UPIHolderNameInput Asha Rao\nset @AddBank.UPIIdInput asha@okbank\n"
                        "tap-op AddBank.UpdateUpi\nwait 0.5\nprefs\n");
    std::map<std::string, std::string> stored;
    for (auto& pref : details.lines_of("pref"))
        stored[pref.value("key", "")]
            = pref["value"].is_string() ? pref["value"].get<std::string>() : pref["value"].dump();
    EXPECT_EQ(stored["account"], "123456789012");
    EXPECT_EQ(stored["bankname"], "State Bank");
    EXPECT_EQ(stored["upiid"], "asha@okbank");
    EXPECT_EQ(stored["holderupi"], "Asha Rao");
    EXPECT_EQ(labels(details), ledger());

    // A withdrawal to the bank account just recorded takes the winnings at once.
    auto withdrawn
        = step("tap SideFunds\nwait 1\ntap FundWithdraw\ntoggle @WithDrawalsData.myToggleBank on\n"
               "set @WithDrawalsData.WithdrawalAmount 500\ntap-op WithDrawalsData.GenrateRequest\nwait 0.5\n");
    Balances after_withdrawal = after_deposit;
    after_withdrawal.winnings -= 500;
    EXPECT_EQ(labels(withdrawn), after_withdrawal);
    EXPECT_EQ(ledger(), after_withdrawal);

    // Money out of the unclear wallet goes to the winnings.
    ASSERT_GE(after_withdrawal.unclear, 100);
    auto transferred = step("tap SideFunds\nwait 1\ntap FundTransfer\nset @TransferUnclear.TranstionInput 100\n"
                            "tap-op TransferUnclear.RequestTransfer\nwait 0.5\n");
    Balances after_transfer = after_withdrawal;
    after_transfer.unclear -= 100;
    after_transfer.winnings += 100;
    EXPECT_EQ(labels(transferred), after_transfer);
    EXPECT_EQ(ledger(), after_transfer);
    EXPECT_NE(service.operator_command({ "audit" }).find("ledger consistent"), std::string::npos);
}

}
