// An online deposit from the client through the payment page in a real browser (Debian's Chromium, headless):
// the client opens the page, the page fits a phone's width, paying credits the deposit once however often the
// player presses or reloads, the token never reaches the page's links, a referrer or the service log, and the
// client's refresh control then shows the new balance.
#include "tests/support/Browser.h"
#include "tests/support/Processes.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

namespace {

using nlohmann::json;

double deposit_of(const test_support::ServiceProcess& service, const std::string& token)
{
    httplib::Client client("127.0.0.1", service.port());
    auto reply = client.Post("/api/livewalletdata.php", httplib::Params { { "verToken", token } });
    return json::parse(reply->body).at(0).at("wallet").get<double>();
}

// Polls the page until its text holds the words, as the browser follows the redirects of a press.
bool page_says(test_support::Browser& browser, const std::string& words)
{
    for (int i = 0; i < 100; ++i) {
        try {
            if (browser.evaluate("document.body ? document.body.innerText : ''").get<std::string>().find(words)
                != std::string::npos)
                return true;
        } catch (const std::runtime_error&) {
            // The page is between two documents.
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(OnlineDeposit, PaidOnceInARealBrowserAndShownAfterARefresh)
{
    auto browser = test_support::Browser::start();
    if (!browser)
        GTEST_SKIP() << "Chromium is not installed (./run test installs it)";
    test_support::ServiceProcess service({ "--demo" });
    test_support::TempDir client;

    // The client opens the payment page for the amount typed, with the player's token in the query.
    auto opened = test_support::run_headless(service,
        "wait 3\nset @Login.UsermobileLogin 9876543210\nset @Login.PasswordLogin matka123\ntap-op "
        "Login.LoginWithPassword\n"
        "wait 2\ntap SideFunds\nwait 1\ntap FundDeposit\nset @Depostie.AmountInputonline 250.5\n"
        "tap-op Depostie.OnlineDeposit\nwait 0.5\nquit\n",
        client.path(), { "--show-secrets" });
    ASSERT_EQ(opened.lines_of("open").size(), 1u) << opened.log_text();
    const std::string url = opened.lines_of("open")[0].value("url", "");
    const std::string prefix = service.app_url() + "getway/index.php?amount=250.5&token=";
    ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
    const std::string token = url.substr(prefix.size());
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(opened.log_text().find(token), std::string::npos) << "the client logs no token";
    const double before = deposit_of(service, token);

    browser->open_page(390, 844);
    browser->forget_events();
    browser->call("Page.navigate", { { "url", url } });
    browser->wait_event("Page.loadEventFired");
    ASSERT_TRUE(page_says(*browser, "Press pay"));

    // At a phone's width nothing is wider than the screen, and the pay button spans it.
    const json look = browser->evaluate(R"(JSON.stringify({
        width: window.innerWidth, scroll: document.documentElement.scrollWidth,
        button: document.querySelector('button').getBoundingClientRect().toJSON(),
        links: [...document.links].map(a => a.href), address: location.href }))");
    const json page = json::parse(look.get<std::string>());
    EXPECT_EQ(page["width"], 390);
    EXPECT_LE(page["scroll"].get<double>(), 390);
    EXPECT_GE(page["button"]["width"].get<double>(), 300);
    EXPECT_LE(page["button"]["right"].get<double>(), 390);
    EXPECT_EQ(page["address"].get<std::string>().find(token), std::string::npos) << "the address bar holds no token";
    EXPECT_EQ(page["links"], json::array({ "matka://funds" })) << "a link back to the app, and no other";

    // A double press credits once and ends on the result; so does a reload of it.
    const json& box = page["button"];
    const double x = box["x"].get<double>() + box["width"].get<double>() / 2;
    const double y = box["y"].get<double>() + box["height"].get<double>() / 2;
    browser->click(x, y);
    browser->click(x, y);
    ASSERT_TRUE(page_says(*browser, "was added to your deposit wallet"));
    EXPECT_EQ(deposit_of(service, token), before + 250.5);
    EXPECT_EQ(browser->evaluate("document.referrer"), "");
    browser->forget_events();
    browser->call("Page.reload");
    browser->wait_event("Page.loadEventFired");
    ASSERT_TRUE(page_says(*browser, "was added to your deposit wallet"));
    EXPECT_EQ(deposit_of(service, token), before + 250.5);

    // Only the client's own request carried the token; no request sent a referrer.
    int with_token = 0;
    for (auto& event : browser->events) {
        const std::string method = event.message.value("method", "");
        const json params = event.message.value("params", json::object());
        if (method == "Network.requestWillBeSent") {
            const std::string sent = params["request"].value("url", "");
            with_token += sent.find(token) != std::string::npos;
            EXPECT_FALSE(params["request"]["headers"].contains("Referer")) << sent;
        }
        if (method == "Network.requestWillBeSentExtraInfo") {
            for (auto& [name, value] : params["headers"].items()) {
                EXPECT_NE(name, "referer");
                EXPECT_EQ(value.dump().find(token), std::string::npos) << name;
            }
        }
    }
    EXPECT_EQ(with_token, 1);
    const std::string log = service.log();
    EXPECT_EQ(log.find(token), std::string::npos) << "the service logs no token";
    const std::size_t first = log.find("online payment");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("online payment", first + 1), std::string::npos) << "one payment: " << log;

    // Back in the client, the refresh control shows the deposit.
    auto refreshed = test_support::run_headless(service,
        "wait 3\nwait 2\ntap-op LiveWallet.RotateImage\nwait 1\ndump @UserDataManager.HomeMainWallet\nquit\n",
        client.path());
    EXPECT_EQ(std::stod(refreshed.node("/HomeMainWallet").value("text", "")), before + 250.5);
}

}
