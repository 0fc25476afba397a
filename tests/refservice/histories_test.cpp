// Paging of the histories and the weekly rows of the chart.
#include "tests/refservice/ServiceFixture.h"

namespace refservice_test {
namespace {

TEST(Histories, TenRecordsAPageNewestFirst)
{
    Service service;
    const std::string token = service.player("9000000301");
    for (int i = 0; i < 23; ++i)
        service.first("depostierequest.php", {{"verToken", token}, {"amount", std::to_string(100 + i)},
                                              {"Trastiposn", "UTR" + std::to_string(500000000 + i)}});
    const struct {
        int page;
        std::size_t rows;
        double first_amount;
    } cases[] = {{1, 10, 122}, {2, 10, 112}, {3, 3, 102}, {4, 0, 0}};
    for (const auto& c : cases) {
        const Json reply = service.post("depostiehis.php", {{"verToken", token}, {"page", std::to_string(c.page)}}).json;
        ASSERT_EQ(reply["Depositehistory"].size(), c.rows) << c.page;
        EXPECT_EQ(reply["pagination"]["total_pages"], 3);
        EXPECT_EQ(reply["pagination"]["total_records"], 23);
        EXPECT_EQ(reply["pagination"]["current_page"], c.page);
        if (c.rows > 0) {
            EXPECT_EQ(reply["Depositehistory"][0]["Amount"], c.first_amount);
        }
    }
    EXPECT_EQ(service.post("depostiehis.php", {{"verToken", token}, {"page", "0"}}).json["Depositehistory"][0]["message"],
              "Pages start at 1");
    // A player with nothing yet sees one empty page.
    const std::string other = service.player("9000000302");
    const Json empty = service.post("mybirds.php", {{"verToken", other}, {"page", "1"}}).json;
    EXPECT_TRUE(empty["MarketdataHistroy"].empty());
    EXPECT_EQ(empty["pagination"]["total_pages"], 1);
}

TEST(Histories, ChartRowsAreWeeksWithEachDaysResult)
{
    Service service;
    service.add_market("Kalyan", "15:00", "17:00");
    const std::string token = service.player("9000000311");
    // Tuesday 8 December: a full result; Wednesday 9: open only; today (Tuesday 22): open only.
    refservice::operator_commands::declare_result(service.context(), 1, "open", 123, "2026-12-08");
    refservice::operator_commands::declare_result(service.context(), 1, "close", 459, "2026-12-08");
    refservice::operator_commands::declare_result(service.context(), 1, "open", 370, "2026-12-09");
    service.set_time(at(16));
    refservice::operator_commands::declare_result(service.context(), 1, "open", 100, "");
    const Json rows = service.post("calendar.php", {{"verToken", token}, {"calendar", "1"}}).json["data"];
    ASSERT_EQ(rows.size(), 3u) << rows.dump();
    EXPECT_EQ(rows[0]["time"], "07-12-2026-13-12-2026");
    EXPECT_EQ(rows[0]["day0"], "");
    EXPECT_EQ(rows[0]["day1"], "12368459");
    EXPECT_EQ(rows[0]["day2"], "370-0");
    EXPECT_EQ(rows[2]["time"], "21-12-2026-27-12-2026");
    EXPECT_EQ(rows[2]["day1"], "100-1");
    EXPECT_EQ(service.post("calendar.php", {{"verToken", token}, {"calendar", "7"}}).json["message"], "Unknown market");
    EXPECT_THROW(refservice::operator_commands::declare_result(service.context(), 1, "open", 123, "2026-12-23"),
                 refservice::Refusal);
}

} // namespace
} // namespace refservice_test
