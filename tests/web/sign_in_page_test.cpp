// The web client in a real browser (Debian's Chromium, headless): its first screen against the same screen drawn
// by the desktop offscreen at the same size (the browser build draws the very same layout, text and colours), and
// a sign-in by taps and keys that talks to the service through the browser and is kept across a reload.
#include "platform/ui/Picture.h"
#include "tests/support/Browser.h"
#include "tests/support/Processes.h"
#include "tests/web/ServedClient.h"

#include <gtest/gtest.h>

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

using namespace web_test;

std::string file_bytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The share of pixels whose colour differs by more than a small step in some channel: the two renderers
// (SDL's software one and WebGL) round edges and blend text slightly differently.
double differing_share(const platform::Picture& a, const platform::Picture& b)
{
    const auto& pa = a.pixels();
    const auto& pb = b.pixels();
    std::size_t differing = 0;
    for (std::size_t i = 0; i + 3 < pa.size() && i + 3 < pb.size(); i += 4) {
        for (std::size_t c = 0; c < 3; ++c) {
            if (std::abs(int(pa[i + c]) - int(pb[i + c])) > 24) {
                ++differing;
                break;
            }
        }
    }
    return double(differing) / double(pa.size() / 4);
}

void tap(test_support::Browser& browser, double x, double y)
{
    browser.call("Input.dispatchTouchEvent",
        { { "type", "touchStart" }, { "touchPoints", nlohmann::json::array({ { { "x", x }, { "y", y } } }) } });
    browser.call("Input.dispatchTouchEvent", { { "type", "touchEnd" }, { "touchPoints", nlohmann::json::array() } });
    // A press and its release reach the controls in two frames.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

void type_keys(test_support::Browser& browser, const std::string& text)
{
    for (char c : text) {
        const std::string key(1, c);
        browser.call("Input.dispatchKeyEvent", { { "type", "keyDown" }, { "key", key }, { "text", key } });
        browser.call("Input.dispatchKeyEvent", { { "type", "keyUp" }, { "key", key } });
    }
}

// A browser with a phone's screen at pixel ratio 1; the desktop draws the same screen at that size.
class WebSignInPage : public web_test::ServedClient {
protected:
    void set_screen() override
    {
        browser->call("Emulation.setDeviceMetricsOverride",
            { { "width", width }, { "height", height }, { "deviceScaleFactor", 1 }, { "mobile", true } });
    }
};

TEST_F(WebSignInPage, DrawsTheScreenTheDesktopDraws)
{
    test_support::TempDir dir;

    std::ofstream(dir.path() / "script") << "wait " << splash_seconds << "\nscreenshot desktop\n";
    const std::string desktop = (test_support::binary_dir() / "matka").string() + " --offscreen --window-size "
        + std::to_string(width) + "x" + std::to_string(height) + " --script " + (dir.path() / "script").string()
        + " --screenshot-dir " + dir.path().string() + " --data-dir " + (dir.path() / "data").string() + " --app-url "
        + service->app_url() + " --site-url " + service->site_url() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(desktop.c_str()), 0);
    auto drawn = platform::decode_picture(file_bytes(dir.path() / "desktop.png"));
    ASSERT_TRUE(drawn);

    ASSERT_NO_FATAL_FAILURE(open_client());
    const auto shot = browser->call("Page.captureScreenshot", { { "format", "png" } });
    auto shown = platform::decode_picture(from_base64(shot.at("data").get<std::string>()));
    ASSERT_TRUE(shown);

    ASSERT_EQ(shown->width, drawn->width);
    ASSERT_EQ(shown->height, drawn->height);
    EXPECT_LT(differing_share(*shown, *drawn), 0.01);
}

TEST_F(WebSignInPage, SignsInThroughTheServiceAndStaysSignedInAfterAReload)
{
    ASSERT_NO_FATAL_FAILURE(open_client());
    // The sign-in screen's mobile field, password field and button, where the layout puts them at this size.
    tap(*browser, 195, 252);
    type_keys(*browser, "9876543210");
    tap(*browser, 195, 308);
    type_keys(*browser, "matka123");
    tap(*browser, 195, 374);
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
