// The web client in a real browser (Debian's Chromium, headless): its screens against the same screens drawn by the
// desktop offscreen at the same size (the browser build draws the very same layout, text and colours), and a
// sign-in by taps and keys that talks to the service through the browser and is kept across a reload.
#include "platform/ui/Picture.h"
#include "tests/support/Browser.h"
#include "tests/support/Processes.h"
#include "tests/support/WebPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using test_support::phone_height;
using test_support::phone_width;
using test_support::splash_seconds;

std::string file_bytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A rectangle of the phone's screen in CSS pixels, right and bottom exclusive.
struct Area {
    int left, top, right, bottom;
};

// The share of pixels outside the left-out areas whose colour differs by more than a small step in some channel:
// the two renderers (SDL's software one and WebGL) round edges, sample pictures and blend text slightly differently.
double differing_share(const platform::Picture& a, const platform::Picture& b, const std::vector<Area>& left_out)
{
    const auto& pa = a.pixels();
    const auto& pb = b.pixels();
    std::size_t compared = 0, differing = 0;
    for (int y = 0; y < a.height && y < b.height; ++y) {
        for (int x = 0; x < a.width && x < b.width; ++x) {
            if (std::any_of(left_out.begin(), left_out.end(), [x, y](const Area& area) {
                    return x >= area.left && x < area.right && y >= area.top && y < area.bottom;
                }))
                continue;
            ++compared;
            const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) + x) * 4;
            for (std::size_t c = 0; c < 3; ++c) {
                if (std::abs(int(pa[i + c]) - int(pb[i + c])) > 24) {
                    ++differing;
                    break;
                }
            }
        }
    }
    return compared ? double(differing) / double(compared) : 1.0;
}

const std::filesystem::path page = MATKA_WEB_DIR;

// How many requests of the endpoint the service has logged.
std::size_t requests_to(const test_support::ServiceProcess& service, const std::string& endpoint)
{
    const std::string log = service.log();
    const std::string line = "POST /api/" + endpoint + " ";
    std::size_t count = 0;
    for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
        ++count;
    return count;
}

// Waits up to ten seconds for the service to log a request of the endpoint beyond the given count.
bool waits_for_request(const test_support::ServiceProcess& service, const std::string& endpoint, std::size_t beyond)
{
    for (int i = 0; i < 200; ++i) {
        if (requests_to(service, endpoint) > beyond)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The demo service serving the built page, and a browser with a phone's screen at pixel ratio 1.
class WebSignInPage : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(page / "matka.wasm"))
            GTEST_SKIP() << "the web client is not built (./run web builds it)";
        browser = test_support::Browser::start();
        if (!browser)
            GTEST_SKIP() << "Chromium is not installed (./run test installs it)";
        service.emplace(std::vector<std::string> { "--demo", "--web-dir", page.string() });
        browser->open_page(phone_width, phone_height);
        browser->call("Emulation.setDeviceMetricsOverride",
            { { "width", phone_width }, { "height", phone_height }, { "deviceScaleFactor", 1 }, { "mobile", true } });
    }

    void open_client()
    {
        ASSERT_TRUE(test_support::open_client(*browser, service->site_url() + "play/")) << "the client never started";
    }

    std::unique_ptr<test_support::Browser> browser;
    std::optional<test_support::ServiceProcess> service;
};

// A screen of one walk through the client, and how each side gets there from the screen before it: the desktop by
// its script's lines, the page by taps where the layout puts the controls on the phone's screen.
struct Point {
    double x, y;
};
struct Screen {
    const char* name;
    const char* desktop_lines; // each ended by a new line
    bool signs_in;             // the page signs in as the demo player first
    std::vector<Point> taps;
    double seconds; // for the screen to be drawn, its replies in
    // What changes with the time of day and so differs between the two runs: the countdowns, the banner's motion.
    std::vector<Area> changing;
};

// A tap leaves the page's pointer where it was, and a control under it on the next screen shows as hovered: each tap
// that opens a screen is at a point of its control where the next screen has no control.
const Screen walk[] = {
    { "sign-in", "", false, {}, 0, {} },
    { "lobby",
        "set @Login.UsermobileLogin 9876543210\nset @Login.PasswordLogin matka123\ntap-op Login.LoginWithPassword\n",
        true, {}, 5, { { 20, 78, 370, 208 }, { 230, 366, 360, 390 }, { 230, 521, 360, 545 } } },
    { "games", "tap-op GetMarketId.OpenMaketOpen in @MarketGet.MarketContainer#0\n", false, { { 135, 414 } }, 2, {} },
    { "bet-panel", "tap-op GetMarketId.PannanIdd in @PannaGetAPi.Container#0\n", false, { { 75, 130 } }, 2, {} },
    { "bet-history", "back\nwait 1\nback\nwait 1\ntap-op MovePanelWithAnimation.MovePanel\nwait 1.5\ntap SideBets\n",
        false, { { 32, 30 }, { 32, 30 }, { 32, 30 }, { 50, 466 } }, 2.5, {} },
};

TEST_F(WebSignInPage, DrawsTheScreensTheDesktopDraws)
{
    test_support::TempDir dir;
    std::ostringstream script;
    script << "wait " << splash_seconds << "\n";
    for (const Screen& screen : walk)
        script << screen.desktop_lines << "wait " << screen.seconds + 0.5 << "\nscreenshot " << screen.name << "\n";
    std::ofstream(dir.path() / "script") << script.str();
    const std::string desktop = (test_support::binary_dir() / "matka").string() + " --offscreen --window-size "
        + std::to_string(phone_width) + "x" + std::to_string(phone_height) + " --script "
        + (dir.path() / "script").string() + " --screenshot-dir " + dir.path().string() + " --data-dir "
        + (dir.path() / "data").string() + " --app-url " + service->app_url() + " --site-url " + service->site_url()
        + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(desktop.c_str()), 0);

    ASSERT_NO_FATAL_FAILURE(open_client());
    for (const Screen& screen : walk) {
        SCOPED_TRACE(screen.name);
        if (screen.signs_in)
            test_support::sign_in_as_demo_player(*browser);
        for (const Point& point : screen.taps) {
            test_support::tap(*browser, point.x, point.y);
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(screen.seconds));
        auto shown = test_support::page_picture(*browser);
        auto drawn = platform::decode_picture(file_bytes(dir.path() / (std::string(screen.name) + ".png")));
        ASSERT_TRUE(shown && drawn);
        ASSERT_EQ(shown->width, drawn->width);
        ASSERT_EQ(shown->height, drawn->height);
        // Pictures' edges land up to a pixel apart (WebGL draws them at fractional pixels, the software renderer at
        // whole ones), the most on the games' screen of eighteen pictures: about 1.2 % there, 0.3 to 0.6 % elsewhere.
        EXPECT_LT(differing_share(*shown, *drawn, screen.changing), 0.015);
    }
}

// Before any script of the page: its WebGL draw calls counted, apart the draws into an offscreen framebuffer.
const char* const draw_watch = R"(
(() => {
  window.draws = { canvas: 0, offscreen: 0 };
  for (const type of [WebGLRenderingContext, WebGL2RenderingContext]) {
    for (const name of ["drawArrays", "drawElements"]) {
      const draw = type.prototype[name];
      type.prototype[name] = function(...args) {
        window.draws[this.getParameter(this.FRAMEBUFFER_BINDING) ? "offscreen" : "canvas"]++;
        return draw.apply(this, args);
      };
    }
  }
})();
)";

// The canvas keeps its pixels, so the countdowns' second draws them alone, straight into it: no frame is drawn
// offscreen and then copied over the whole canvas, at a phone's pixel ratio the dearest part of an idle second.
TEST_F(WebSignInPage, DrawsAnIdleLobbysCountdownsStraightIntoTheCanvas)
{
    browser->call("Page.addScriptToEvaluateOnNewDocument", { { "source", draw_watch } });
    ASSERT_NO_FATAL_FAILURE(open_client());
    test_support::sign_in_as_demo_player(*browser);
    std::this_thread::sleep_for(std::chrono::seconds(5));
    browser->evaluate("window.draws = { canvas: 0, offscreen: 0 }");
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const auto draws = browser->evaluate("window.draws");
    EXPECT_GT(draws.at("canvas").get<int>(), 0) << "the countdowns were drawn again";
    EXPECT_EQ(draws.at("offscreen").get<int>(), 0);
}

TEST_F(WebSignInPage, SignsInThroughTheServiceAndStaysSignedInAfterAReload)
{
    ASSERT_NO_FATAL_FAILURE(open_client());
    test_support::sign_in_as_demo_player(*browser);
    ASSERT_TRUE(waits_for_request(*service, "loginpass.php", 0)) << service->log();
    ASSERT_TRUE(waits_for_request(*service, "livewalletdata.php", 0)) << "the lobby asks for the balances";

    browser->forget_events();
    browser->call("Page.reload");
    browser->wait_event("Page.loadEventFired");
    // The token kept in IndexedDB is checked instead of a new sign-in.
    EXPECT_TRUE(waits_for_request(*service, "validatetoken.php", 0)) << service->log();
    EXPECT_TRUE(waits_for_request(*service, "livewalletdata.php", 1)) << "the lobby again";
    EXPECT_EQ(requests_to(*service, "loginpass.php"), 1u);
}

}
