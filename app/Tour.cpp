// The tour: each step is a script line, so that its record reads like any other script's.
#include "app/Tour.h"

#include <sstream>

namespace app {

using platform::Node;

namespace {

// The shown controls under a node that run an operation with a node argument: the panels they lead to.
std::vector<std::pair<std::string, std::string>> panel_controls(Node& scope, const std::string& operation)
{
    std::vector<std::pair<std::string, std::string>> found;
    scope.for_each([&](Node& node) {
        if (!node.shown())
            return;
        for (auto& op : node.operations) {
            if (op.qualified() == operation && op.argument.kind == platform::OpArgument::Kind::node)
                found.push_back({ node.path(), op.argument.node_path });
        }
    });
    return found;
}

std::string picture_name(const std::string& prefix, const std::string& name)
{
    std::string out = prefix;
    for (char c : name)
        out.push_back((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '-');
    return out;
}

class Tour {
public:
    Tour(driver::Driver& driver, platform::Application& app, std::filesystem::path dir)
        : m_driver(driver), m_app(app), m_dir(std::move(dir))
    { }

    bool step(const std::string& line) { return m_driver.run_line(line); }

    void picture(const std::string& name)
    {
        step("screenshot " + name);
        std::error_code ec;
        auto file = m_dir / (name + ".png");
        if (std::filesystem::exists(file, ec))
            m_pictures.push_back(file);
    }

    // One step, the time it takes to show its result, and a picture of it.
    void show(const std::string& line, double seconds, const std::string& name)
    {
        step(line);
        step("wait " + std::to_string(seconds));
        picture(name);
    }
    // The lobby loaded afresh, its replies in.
    void fresh_lobby()
    {
        step("load Lobby");
        step("wait 2");
    }
    bool wait_for_screen(const std::string& screen, double seconds)
    {
        for (double waited = 0; waited < seconds; waited += 0.25) {
            if (m_app.screen().screen_name() == screen)
                return true;
            if (!step("wait 0.25"))
                return false;
        }
        return m_app.screen().screen_name() == screen;
    }

    Node* root() const { return m_app.screen().root(); }

    std::vector<std::filesystem::path> m_pictures;

private:
    driver::Driver& m_driver;
    platform::Application& m_app;
    std::filesystem::path m_dir;
};

}

std::vector<std::filesystem::path> run_tour(driver::Driver& driver, platform::Application& app,
    const std::string& credentials, const std::filesystem::path& screenshot_dir)
{
    std::istringstream words(credentials);
    std::string mobile, password;
    words >> mobile >> password;
    Tour tour(driver, app, screenshot_dir);

    // The loading panel gives way to the sign-in form after 3 seconds.
    tour.step("wait 3.5");
    tour.picture("login");
    tour.step("set @Login.UsermobileLogin " + mobile);
    tour.step("set @Login.PasswordLogin " + password);
    tour.picture("login-filled");
    tour.step("tap-op Login.LoginWithPassword");
    if (!tour.wait_for_screen("Lobby", 10)) {
        tour.picture("login-refused");
        tour.step("quit");
        return tour.m_pictures;
    }
    // The balances, the markets and the game menu arrive.
    tour.step("wait 2.5");
    tour.picture("lobby-home");

    // Panels opened from the home on the back key's stack; the back key closes each again.
    for (auto& [control, panel] : panel_controls(*tour.root(), "BackButtonHandler.OpenPanel")) {
        tour.show("tap " + control, 1, picture_name("panel-", panel));
        tour.step("back");
        tour.step("wait 0.5");
    }

    // The side panel, and each panel it leads to; the lobby is loaded afresh after each, as those panels are
    // shown outside the back key's stack.
    tour.show("tap-op MovePanelWithAnimation.MovePanel", 1.3, "side-panel");
    std::vector<std::pair<std::string, std::string>> side;
    if (platform::Controller* slider = app.screen().find("MovePanelWithAnimation"))
        side = panel_controls(slider->node(), "PopupController.ModelOpenSilder");
    for (auto& [control, panel] : side) {
        tour.show("tap " + control, 1.3, picture_name("panel-", panel));
        // The sheets that panel opens (the fund panel's deposit, withdrawal, payout and transfer sheets), each
        // closed again by its own close control.
        std::vector<std::pair<std::string, std::string>> sheets;
        if (Node* shown = tour.root()->find(panel))
            sheets = panel_controls(*shown, "PopupController.ModelOpenLobby");
        for (auto& [sheet_control, sheet] : sheets) {
            tour.show("tap " + sheet_control, 1, picture_name("panel-", sheet));
            if (Node* opened = tour.root()->find(sheet)) {
                for (auto& [close, closed] : panel_controls(*opened, "PopupController.ModelClose")) {
                    if (closed == sheet)
                        tour.step("tap " + close);
                }
            }
        }
        tour.fresh_lobby();
        tour.step("tap-op MovePanelWithAnimation.MovePanel");
        tour.step("wait 1.3");
    }
    // The chart of the first market, opened from the chart list, and the unclear-wallet entries of its row.
    tour.fresh_lobby();
    tour.step("tap-op MovePanelWithAnimation.MovePanel");
    tour.step("wait 1.3");
    tour.step("tap SideCharts");
    tour.step("wait 0.5");
    tour.show("tap-op GetMarketId.CalendarIdd in @MarketGet.ChartContainer#0", 1, "chart");
    tour.fresh_lobby();
    tour.show("tap-op GetMarketId.marketHistroy in @MarketGet.MarketContainer#0", 1, "unclear-history");
    // The betting road: the first market's open draw, its game menu, then the number grid of the first game
    // type and the digit entry of the sixth (Pana Family in the service's menu order).
    for (int entry : { 0, 5 }) {
        tour.fresh_lobby();
        tour.step("tap-op GetMarketId.OpenMaketOpen in @MarketGet.MarketContainer#0");
        tour.step("wait 1");
        if (entry == 0)
            tour.picture("game-menu");
        tour.show("tap-op GetMarketId.PannanIdd in @PannaGetAPi.Container#" + std::to_string(entry), 1,
            entry == 0 ? "number-grid" : "digit-entry");
    }
    tour.step("quit");
    return tour.m_pictures;
}

}
