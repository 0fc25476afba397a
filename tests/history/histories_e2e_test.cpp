// Against matka-service: a new player's deposits, bets and a withdrawal, made straight at the service's endpoints
// and by its operator commands, show in the client's histories page by page; a declared result shows in the
// chart, and the market row's unclear history reports that there is none.
#include "tests/support/Processes.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// The first record of the reply to a form post, as the phone client would send it.
nlohmann::json post(const test_support::ServiceProcess& service, const std::string& endpoint, const Fields& fields)
{
    // The service runs on this machine, on a port known only once it has started, so the port is
    // asked of the process.
    httplib::Client http("127.0.0.1", service.port());
    std::string body;
    // Names and values are both encoded because SelectBtn carries JSON, whose quotes, braces and
    // commas must survive the form body. Two fields come out as
    // mobile=9123456780&password=secret99.
    for (const auto& [name, value] : fields)
        body += (body.empty() ? "" : "&") + httplib::detail::encode_query_param(name) + "="
            + httplib::detail::encode_query_param(value);
    auto reply = http.Post("/api/" + endpoint, body, "application/x-www-form-urlencoded");
    // The reply tests false when the connection failed, so that is checked before its status is
    // read. Throwing ends the test at the endpoint that failed instead of at a later, unrelated
    // check.
    if (!reply || reply->status != 200)
        throw std::runtime_error(endpoint + " did not answer");
    nlohmann::json json = nlohmann::json::parse(reply->body);
    // Some endpoints answer with an array and others with a bare object; callers get an object
    // either way. An empty array makes at(0) throw.
    return json.is_array() ? json.at(0) : json;
}

// The rows of every dump of a list container, in order: each dump is a list of rows, each row its labels' texts.
std::vector<std::vector<std::vector<std::string>>> dumped_rows(
    const test_support::HeadlessRun& run, const std::string& list)
{
    std::vector<std::vector<std::vector<std::string>>> dumps;
    for (auto& line : run.lines_of("node")) {
        const std::string path = line.value("path", "");
        // The container's own line starts a new dump, so dumping the same list before and after a
        // page change gives two entries, and a list without rows still gives one empty entry.
        if (path.ends_with("/" + list)) {
            dumps.emplace_back();
            continue;
        }
        const std::size_t at = path.find("/" + list + "/#");
        // Skips lines that come before the first dump of this list, lines of other nodes, and
        // nodes in a row that are not labels.
        if (dumps.empty() || at == std::string::npos || !line.contains("label"))
            continue;
        // The 3 covers the slash before the name and the "/#" after it. For
        // "/MyBirdConatiner/#10/..." the number starts 18 characters after the match, and stoul
        // stops at the next slash, giving 10.
        const std::size_t row = std::stoul(path.substr(at + list.size() + 3));
        auto& rows = dumps.back();
        if (rows.size() <= row)
            rows.resize(row + 1);
        const std::size_t label = line["label"].get<std::size_t>();
        // Rows and labels are placed by their own index, so both lists grow as needed and a
        // position that was not dumped stays empty instead of shifting the others.
        if (rows[row].size() <= label)
            rows[row].resize(label + 1);
        rows[row][label] = line.value("text", "");
    }
    return dumps;
}

TEST(HistoriesEndToEnd, DepositsBetsAndAWithdrawalShowPageByPageAndAResultInTheChart)
{
    std::tm local {};
    const std::string now = test_support::local_now_text(local);
    // The demo's first market takes open-draw bets until two hours from now, kept inside the day.
    if (local.tm_hour == 23 && local.tm_min >= 55)
        GTEST_SKIP() << "the demo market's open draw has closed for today";

    // The withdrawal is made whatever the time of day the test runs at.
    test_support::ServiceProcess service({ "--demo", "--withdrawal-hours", "00:00-24:00" });
    const std::string mobile = "9123456780";
    const nlohmann::json account
        = post(service, "registerpass.php", { { "mobile", mobile }, { "password", "secret99" }, { "promocode", "" } });
    ASSERT_EQ(account.value("status", 0), 1) << account.dump();
    const std::string token = account.value("vertoken", "");
    ASSERT_FALSE(token.empty()) << account.dump();

    // Eleven deposit requests: the newest ten fill the first page. The operator approves the first.
    for (int k = 0; k < 11; ++k) {
        const nlohmann::json reply = post(service, "depostierequest.php",
            { { "verToken", token }, { "amount", std::to_string(1000 + k) },
                { "Trastiposn", "UTRE2E" + std::to_string(100 + k) } });
        ASSERT_EQ(reply.value("status", 0), 1) << reply.dump();
    }
    std::istringstream pending(service.operator_command({ "pending" }));
    std::string first_id;
    for (std::string line; std::getline(pending, line) && first_id.empty();) {
        std::istringstream words(line);
        std::string kind, id, who;
        if (words >> kind >> id >> who && kind == "deposit" && who == mobile)
            first_id = id;
    }
    ASSERT_FALSE(first_id.empty());
    EXPECT_NE(service.operator_command({ "approve-deposit", first_id }).find("approved"), std::string::npos);

    // Eleven bets on the first market's open draw: the ten anks, 60 points on 3, and one jodi.
    std::string anks;
    for (int ank = 0; ank < 10; ++ank)
        anks += std::string(anks.empty() ? "" : ",") + R"({"value":)" + (ank == 3 ? "60" : "10") + R"(,"index":)"
            + std::to_string(ank) + "}";
    nlohmann::json bet = post(service, "betplace.php",
        { { "verToken", token }, { "SelectBtn", R"({"bets":[)" + anks + "]}" }, { "market", "1" }, { "amount", "150" },
            { "panna", "1" }, { "opneclose", "1" } });
    ASSERT_EQ(bet.value("status", 0), 1) << bet.dump();
    bet = post(service, "betplace.php",
        { { "verToken", token }, { "SelectBtn", R"({"bets":[{"value":10,"index":12}]})" }, { "market", "1" },
            { "amount", "10" }, { "panna", "2" }, { "opneclose", "1" } });
    ASSERT_EQ(bet.value("status", 0), 1) << bet.dump();

    // The open result 120 (ank 3) pays the 60 points on 3, and the winnings fund a withdrawal to UPI.
    EXPECT_NE(service.operator_command({ "declare-result", "--market", "1", "--draw", "open", "--pana", "120" })
                  .find("1 won"),
        std::string::npos);
    ASSERT_EQ(post(service, "changeupid.php",
                  { { "verToken", token }, { "Upiholeder", "E2E Player" }, { "UPiId", "e2e@upi" } })
                  .value("status", 0),
        1);
    const nlohmann::json withdrawal
        = post(service, "withrequest.php", { { "verToken", token }, { "WithAMount", "500" }, { "type", "1" } });
    ASSERT_EQ(withdrawal.value("status", 0), 1) << withdrawal.dump();

    test_support::TempDir client;
    const std::string script = "wait 3\nset @Login.UsermobileLogin " + mobile + "\nset @Login.PasswordLogin secret99\n"
        + R"(tap-op Login.LoginWithPassword
wait 2
dump @Withdrawlarecords.WithdrawlsConatiner
dump @Withdrawlarecords.ShowPage
tap-op MovePanelWithAnimation.MovePanel
wait 1.5
tap SideDeposits
wait 1
dump @DepositeHistory.DespositeConatiner
dump @DepositeHistory.ShowPage
tap-op DepositeHistory.NextPage
wait 1
dump @DepositeHistory.DespositeConatiner
dump @DepositeHistory.ShowPage
tap DepositeHistoryClose
tap-op MovePanelWithAnimation.MovePanel
wait 1.5
tap SideBets
wait 1
dump @MyBirdsHistory.MyBirdConatiner
dump @MyBirdsHistory.ShowPage
tap-op MyBirdsHistory.NextPage
wait 1
dump @MyBirdsHistory.MyBirdConatiner
dump @MyBirdsHistory.ShowPage
tap MyBirdsHistoryClose
tap-op MovePanelWithAnimation.MovePanel
wait 1.5
tap SideCharts
wait 1
tap-op GetMarketId.CalendarIdd in ChartContainer#0
wait 1
dump @Calendar.MarketNameShow
dump @Calendar.CalendarContainer
tap ChartClose
tap ChartListClose
tap-op GetMarketId.marketHistroy in MarketContainer#0
wait 1
dump @UnclearHistroy.SHowError
quit
)";
    test_support::HeadlessRun run = test_support::run_headless(service, script, client.path(), { "--clock", now });
    ASSERT_EQ(run.exit_code, 0) << run.log_text();
    EXPECT_TRUE(run.lines_of("error").empty()) << run.lines_of("error").front().dump();

    // The withdrawal list loaded with the lobby.
    const auto withdrawals = dumped_rows(run, "WithdrawlsConatiner");
    ASSERT_EQ(withdrawals.size(), 1U);
    ASSERT_EQ(withdrawals[0].size(), 1U);
    EXPECT_EQ(withdrawals[0][0][0], "UPI");
    EXPECT_EQ(withdrawals[0][0][1], "500");
    EXPECT_EQ(withdrawals[0][0][4], "Pending");

    const auto deposits = dumped_rows(run, "DespositeConatiner");
    ASSERT_EQ(deposits.size(), 2U);
    ASSERT_EQ(deposits[0].size(), 10U);
    EXPECT_EQ(deposits[0][0][1], "1010") << "newest first";
    EXPECT_EQ(deposits[0][0][2], "Pending");
    ASSERT_EQ(deposits[1].size(), 1U);
    EXPECT_EQ(deposits[1][0][1], "1000");
    EXPECT_EQ(deposits[1][0][2], "Success");

    const auto bets = dumped_rows(run, "MyBirdConatiner");
    ASSERT_EQ(bets.size(), 2U);
    ASSERT_EQ(bets[0].size(), 10U);
    ASSERT_EQ(bets[1].size(), 1U);
    std::map<std::string, std::vector<std::string>> by_number;
    for (auto& page : bets) {
        for (auto& row : page)
            by_number[row[3] + " " + row[0]] = row;
    }
    ASSERT_TRUE(by_number.contains("Jodi 12"));
    EXPECT_EQ(by_number["Jodi 12"][1], "Sunrise Day  (Open)");
    EXPECT_EQ(by_number["Jodi 12"][4], "-10") << "the jodi waits for the close result";
    EXPECT_EQ(by_number["Single Ank 3"][4], "+570");
    EXPECT_EQ(by_number["Single Ank 4"][4], "-10");
    EXPECT_EQ(run.texts_of("/ShowPage"), (std::vector<std::string> { "1/1", "1/2", "2/2", "1/2", "2/2" }));

    EXPECT_EQ(run.texts_of("/MarketNameShow"), (std::vector<std::string> { "Sunrise Day - Chart" }));
    const auto chart = dumped_rows(run, "CalendarContainer");
    ASSERT_EQ(chart.size(), 1U);
    ASSERT_FALSE(chart[0].empty());
    const std::vector<std::string>& this_week = chart[0].back();
    const int weekday = (local.tm_wday + 6) % 7; // Monday first
    EXPECT_EQ(this_week.at(static_cast<std::size_t>(weekday) + 1), "120-3") << "today's open result";
    EXPECT_NE(this_week[0].find("\nto\n"), std::string::npos);

    EXPECT_EQ(run.texts_of("/SHowError").back(), "No unclear entries for this market");
}

}
