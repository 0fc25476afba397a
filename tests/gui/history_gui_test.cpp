// End to end on the drawn GUI: clicks at the side panel's entries, the paging controls, a market card's unclear
// history control and a chart row open the lists and the chart of the demo service's player.
#include "tests/gui/GuiHarness.h"

#include "platform/ui/ScreenHost.h"
#include "service/Service.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace {

// The demo player's token, from a sign-in made straight at the service.
std::string demo_token(const test_support::ServiceProcess& service)
{
    httplib::Client http("127.0.0.1", service.port());
    auto reply
        = http.Post("/api/loginpass.php", "tokenver=9876543210&password=matka123", "application/x-www-form-urlencoded");
    if (!reply || reply->status != 200)
        return "";
    return nlohmann::json::parse(reply->body).at(0).value("vertoken", "");
}

TEST(GuiHistories, ClicksOpenEachHistoryAndTheChart)
{
    test_support::ServiceProcess service({ "--demo" });
    gui_test::Harness gui;
    gui.store->set_string("Token", demo_token(service));
    ASSERT_FALSE(gui.store->get_string("Token").empty());
    service::AppUrl = service.app_url();
    service::AppUrl1 = service.site_url();
    gui.app->screen().load("Lobby");
    gui.loop->run_for(1.5);
    platform::Node& root = *gui.app->screen().root();
    auto open_side_entry = [&](const std::string& entry) {
        gui.click(*gui_test::Harness::control_running(root, "MovePanelWithAnimation.MovePanel"));
        gui.loop->run_for(1.2);
        gui.click(gui.node(entry));
        gui.loop->run_for(1.2);
    };

    // The demo player has eleven bets: ten on the first page, one on the second.
    open_side_entry("SideBets");
    ASSERT_TRUE(gui.node("MyBirdsHistoryPanel").shown());
    EXPECT_EQ(gui.node("MyBirdConatiner").children().size(), 10U);
    EXPECT_EQ(gui.node("MyBirdsHistoryPanel").find("ShowPage")->text(), "1/2");
    gui.click(gui.node("MyBirdsHistoryNext"));
    gui.loop->run_for(0.5);
    EXPECT_EQ(gui.node("MyBirdConatiner").children().size(), 1U);
    EXPECT_EQ(gui.node("MyBirdsHistoryPanel").find("ShowPage")->text(), "2/2");
    gui.click(gui.node("MyBirdsHistoryClose"));
    EXPECT_FALSE(gui.node("MyBirdsHistoryPanel").shown());

    open_side_entry("SideDeposits");
    EXPECT_TRUE(gui.node("DepositeHistoryPanel").shown());
    EXPECT_EQ(gui.node("DespositeConatiner").children().size(), 10U);
    gui.click(gui.node("DepositeHistoryClose"));

    open_side_entry("SideWithdrawals");
    EXPECT_TRUE(gui.node("WithdrawlaHistoryPanel").shown());
    EXPECT_EQ(gui.node("WithdrawlsConatiner").children().size(), 1U);
    gui.click(gui.node("WithdrawlaHistoryClose"));

    // The first market has the demo's two unclear entries.
    gui.click(*gui.node("MarketContainer").children().front()->find("MarketUnclearHistory"));
    gui.loop->run_for(0.5);
    EXPECT_TRUE(gui.node("PanelOn").shown());
    EXPECT_EQ(gui.node("UnclearHistroyConatiner").children().size(), 2U);
    gui.click(gui.node("UnclearHistroyClose"));
    EXPECT_FALSE(gui.node("PanelOn").shown());

    open_side_entry("SideCharts");
    ASSERT_TRUE(gui.node("ChartListPanel").shown());
    gui.click(*gui.node("ChartContainer").children().front());
    gui.loop->run_for(0.5);
    EXPECT_TRUE(gui.node("ChartPanel").shown());
    EXPECT_EQ(gui.node("MarketNameShow").text(), "Sunrise Day - Chart");
    EXPECT_FALSE(gui.node("CalendarContainer").children().empty());
    EXPECT_FALSE(gui.app->screen().quit_requested());
}

}
