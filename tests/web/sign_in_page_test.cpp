// The web client in a real browser (Debian's Chromium, headless): its screens against the same screens drawn by
// the desktop offscreen at the same size (the browser build draws the very same layout, text and colours), an idle
// lobby drawing only its countdowns, a sign-in by taps and keys that talks to the service through the browser and is kept across a reload, and the page
// as a phone installs it: its manifest, and its service worker's files on a second start, without the network,
// after a new build and over TLS.
#include "platform/ui/Picture.h"
#include "tests/support/Browser.h"
#include "tests/support/Processes.h"
#include "tests/support/WebPage.h"
#include "tests/web/ServedClient.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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
using test_support::Area;
using test_support::differing_share;
using test_support::phone_height;
using test_support::phone_width;
using test_support::sign_in_as_demo_player;
using test_support::splash_seconds;
using test_support::tap;
using test_support::type_keys;

std::string file_bytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Waits up to ten seconds for a JavaScript expression, or the promise it gives, to be true on the page.
bool waits_for(test_support::Browser& browser, const std::string& expression)
{
    for (int i = 0; i < 100; ++i) {
        const auto result = browser.call(
            "Runtime.evaluate", { { "expression", expression }, { "returnByValue", true }, { "awaitPromise", true } });
        if (result.at("result").value("value", nlohmann::json()) == true)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Everything the page has written to its console, one line per call.
std::string console_lines(const test_support::Browser& browser)
{
    std::string lines;
    for (const auto& event : browser.events) {
        if (event.message.value("method", "") != "Runtime.consoleAPICalled")
            continue;
        for (const auto& arg : event.message["params"]["args"])
            lines += arg.value("value", nlohmann::json("")).dump() + " ";
        lines += "\n";
    }
    return lines;
}

// Waits up to ten seconds for the page to write the text to its console.
bool waits_for_console(test_support::Browser& browser, const std::string& text)
{
    for (int i = 0; i < 100; ++i) {
        // Any command takes in the events the browser has sent meanwhile.
        browser.evaluate("0");
        if (console_lines(browser).find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// The responses to the page's requests for files below /play/ since the events were last forgotten, with whether
// the service worker gave each.
std::vector<std::pair<std::string, bool>> page_files_received(const test_support::Browser& browser)
{
    std::vector<std::pair<std::string, bool>> received;
    for (const auto& event : browser.events) {
        if (event.taken || event.message.value("method", "") != "Network.responseReceived")
            continue;
        const auto& response = event.message["params"]["response"];
        const std::string url = response.value("url", "");
        if (url.find("/play/") != std::string::npos)
            received.emplace_back(url, response.value("fromServiceWorker", false));
    }
    return received;
}

// The base64 SHA-256 of a PEM certificate's public key, by which Chromium is told to trust it.
std::string public_key_digest(const std::filesystem::path& certificate)
{
    std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(certificate.c_str(), "r"), &std::fclose);
    if (!file)
        return {};
    std::unique_ptr<X509, decltype(&X509_free)> x509(PEM_read_X509(file.get(), nullptr, nullptr, nullptr), &X509_free);
    if (!x509)
        return {};
    unsigned char* der = nullptr;
    const int length = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(x509.get()), &der);
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(der, static_cast<std::size_t>(length), digest);
    OPENSSL_free(der);
    unsigned char text[64] = {};
    EVP_EncodeBlock(text, digest, sizeof digest);
    return reinterpret_cast<const char*>(text);
}

// A browser with a phone's screen at pixel ratio 1; the desktop draws the same screen at that size.
class WebSignInPage : public web_test::ServedClient {
protected:
    void set_screen() override
    {
        browser->call("Emulation.setDeviceMetricsOverride",
            { { "width", phone_width }, { "height", phone_height }, { "deviceScaleFactor", 1 }, { "mobile", true } });
    }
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
    sign_in_as_demo_player(*browser);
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

TEST_F(WebSignInPage, IsInstallableAndStartsAgainFromItsOwnFilesWithoutTheNetwork)
{
    ASSERT_NO_FATAL_FAILURE(open_client());
    const auto manifest = browser->call("Page.getAppManifest");
    EXPECT_TRUE(manifest.at("errors").empty()) << manifest.dump();
    const auto app = nlohmann::json::parse(manifest.at("data").get<std::string>());
    EXPECT_EQ(app.value("display", ""), "standalone");
    EXPECT_EQ(app.value("orientation", ""), "portrait");
    EXPECT_EQ(app.value("theme_color", ""), "#0B1020");
    std::string icons;
    for (const auto& icon : app["icons"])
        icons += icon.value("sizes", "") + " " + icon.value("purpose", "any") + ";";
    EXPECT_EQ(icons, "192x192 any;512x512 any;512x512 maskable;");
    ASSERT_TRUE(waits_for(*browser, "navigator.serviceWorker.controller !== null")) << console_lines(*browser);
    EXPECT_EQ(browser->call("Page.getInstallabilityErrors").at("installabilityErrors"), nlohmann::json::array());

    // A second start downloads nothing: every file of the page comes from the worker.
    browser->forget_events();
    ASSERT_NO_FATAL_FAILURE(open_client());
    const auto received = page_files_received(*browser);
    EXPECT_FALSE(received.empty());
    for (const auto& [url, from_worker] : received)
        EXPECT_TRUE(from_worker) << url;
    // The payment page, a reply of the API, is fetched from the service each time and never kept.
    const std::string payment = "fetch('/api/getway/index.php?amount=500&token=x')";
    browser->call("Runtime.evaluate",
        { { "expression", payment + ".then(() => " + payment + ").then(r => r.status)" }, { "awaitPromise", true } });
    const std::string log = service->log();
    std::size_t asked = 0;
    for (std::size_t at = log.find("GET /api/getway/index.php "); at != std::string::npos;
         at = log.find("GET /api/getway/index.php ", at + 1))
        ++asked;
    EXPECT_EQ(asked, 2u) << log;
    EXPECT_TRUE(waits_for(*browser,
        "caches.keys().then(n => caches.open(n[0])).then(c => c.keys()).then(k => !k.some(r => "
        "r.url.includes('/api/')))"));

    // Without the service the page still opens, and signing in fails as the client says a failed request does.
    service->stop();
    browser->forget_events();
    ASSERT_NO_FATAL_FAILURE(open_client());
    sign_in_as_demo_player(*browser);
    EXPECT_TRUE(waits_for_console(*browser, "Network error: ")) << console_lines(*browser);
}

TEST_F(WebSignInPage, ANewBuildsWorkerTakesOverAndDropsTheOldFiles)
{
    test_support::TempDir dir;
    const auto copy = dir.path() / "play";
    std::filesystem::copy(page, copy);
    service.emplace(std::vector<std::string> { "--demo", "--web-dir", copy.string() });
    ASSERT_NO_FATAL_FAILURE(open_client());
    ASSERT_TRUE(waits_for(*browser, "navigator.serviceWorker.controller !== null"));
    const std::string kept = browser->evaluate("caches.keys().then(k => k.join())").dump();

    // A new build's worker names another build; its files are fetched and the earlier build's are dropped.
    std::string worker = file_bytes(copy / "service-worker.js");
    worker.replace(0, worker.find('\n'), "const build = \"next\";");
    std::ofstream(copy / "service-worker.js", std::ios::trunc) << worker;
    std::filesystem::remove(copy / "service-worker.js.gz");
    std::filesystem::remove(copy / "service-worker.js.br");
    ASSERT_NO_FATAL_FAILURE(open_client());
    EXPECT_TRUE(waits_for(*browser, "caches.keys().then(k => k.join() === 'matka-next')"))
        << browser->evaluate("caches.keys().then(k => k.join())").dump() << " after " << kept;
    EXPECT_TRUE(waits_for(
        *browser, "caches.open('matka-next').then(c => c.keys()).then(k => k.some(r => r.url.endsWith('.wasm')))"));
}

TEST_F(WebSignInPage, ServedOverTlsWithItsWorkerAndItsRequests)
{
    service.emplace(std::vector<std::string> { "--demo", "--tls", "--web-dir", page.string() });
    const std::string digest = public_key_digest(service->data_dir() / "tls-certificate.pem");
    ASSERT_FALSE(digest.empty());
    start_browser({ "--ignore-certificate-errors-spki-list=" + digest });
    const std::string site = "https://127.0.0.1:" + std::to_string(service->port()) + "/";
    ASSERT_NO_FATAL_FAILURE(open_client(site));
    EXPECT_TRUE(waits_for(*browser, "navigator.serviceWorker.controller !== null")) << console_lines(*browser);
    sign_in_as_demo_player(*browser);
    EXPECT_TRUE(waits_for_request(*service, "loginpass.php", 0)) << service->log();
    EXPECT_TRUE(waits_for_request(*service, "livewalletdata.php", 0)) << "the lobby asks for the balances";
}

}
