// The web client in a real browser (Debian's Chromium, headless): its first screen against the same screen drawn
// by the desktop offscreen at the same size (the browser build draws the very same layout, text and colours), a
// sign-in by taps and keys that talks to the service through the browser and is kept across a reload, and the page
// as a phone installs it: its manifest, and its service worker's files on a second start, without the network,
// after a new build and over TLS.
#include "platform/ui/Picture.h"
#include "tests/support/Browser.h"
#include "tests/support/Processes.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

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

constexpr int width = 390;
constexpr int height = 844;
// The sign-in screen follows a short splash; both runs wait past it.
constexpr double splash_seconds = 5;

std::string file_bytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string from_base64(const std::string& text)
{
    std::string bytes(text.size() / 4 * 3, '\0');
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    bytes.resize(length < 0 ? 0 : static_cast<std::size_t>(length));
    return bytes;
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

// Types the demo player's mobile number and password into the sign-in screen's fields and taps its button,
// where the layout puts them at this size.
void sign_in_as_the_demo_player(test_support::Browser& browser)
{
    tap(browser, 195, 252);
    type_keys(browser, "9876543210");
    tap(browser, 195, 308);
    type_keys(browser, "matka123");
    tap(browser, 195, 374);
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

// The demo service serving the built page, and a browser with a phone's screen at pixel ratio 1.
class WebSignInPage : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(page / "service-worker.js"))
            GTEST_SKIP() << "the web client is not built (./run web builds it)";
        if (!test_support::Browser::executable())
            GTEST_SKIP() << "Chromium is not installed (./run test installs it)";
        service.emplace(std::vector<std::string> { "--demo", "--web-dir", page.string() });
        start_browser();
    }

    // A browser on a fresh profile, with a phone's page open.
    void start_browser(const std::vector<std::string>& flags = {})
    {
        browser = test_support::Browser::start(flags);
        browser->open_page(width, height);
        browser->call("Emulation.setDeviceMetricsOverride",
            { { "width", width }, { "height", height }, { "deviceScaleFactor", 1 }, { "mobile", true } });
    }

    // Opens the client and waits past its splash. A loaded machine takes a while to compile the module, so the
    // splash is timed from the client's start.
    void open_client(const std::string& site = "")
    {
        browser->call("Page.navigate", { { "url", (site.empty() ? service->site_url() : site) + "play/" } });
        browser->wait_event("Page.loadEventFired");
        for (int i = 0; i < 300 && browser->evaluate("!!(window.Module && Module.calledRun)") != true; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_EQ(browser->evaluate("!!(window.Module && Module.calledRun)"), true) << "the client never started";
        std::this_thread::sleep_for(std::chrono::duration<double>(splash_seconds));
    }

    std::unique_ptr<test_support::Browser> browser;
    std::optional<test_support::ServiceProcess> service;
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
    sign_in_as_the_demo_player(*browser);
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
    sign_in_as_the_demo_player(*browser);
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
    sign_in_as_the_demo_player(*browser);
    EXPECT_TRUE(waits_for_request(*service, "loginpass.php", 0)) << service->log();
    EXPECT_TRUE(waits_for_request(*service, "livewalletdata.php", 0)) << "the lobby asks for the balances";
}

}
