// Driving the web client's page.
#include "tests/support/WebPage.h"

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace test_support {

// Drives the web client through DevTools commands and compares what it shows. A test first calls
// open_client, which returns once the module runs and the splash has passed; only then do taps and
// keys reach the sign-in screen. page_picture takes a PNG screenshot, decodes its base64 text with
// from_base64 and yields pixels that differing_share can hold against another picture.
std::string from_base64(const std::string& text)
{
    std::string bytes(text.size() / 4 * 3, '\0');
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    bytes.resize(length < 0 ? 0 : static_cast<std::size_t>(length));
    return bytes;
}

namespace {

bool started(Browser& browser)
{
    // The double negation turns a missing Module into false, so polling can begin before the
    // script has defined it.
    return browser.evaluate("!!(window.Module && Module.calledRun)") == true;
}

}

bool open_client(Browser& browser, const std::string& url)
{
    // Drops load events of an earlier page, which would otherwise end the wait below before the
    // new page has loaded.
    browser.forget_events();
    browser.call("Page.navigate", { { "url", url } });
    browser.wait_event("Page.loadEventFired", 60000);
    // Up to 300 polls with pauses of 100 ms, so about 30 seconds after the load event.
    for (int i = 0; i < 300 && !started(browser); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!started(browser))
        return false;
    std::this_thread::sleep_for(std::chrono::duration<double>(splash_seconds));
    return true;
}

void tap(Browser& browser, double x, double y)
{
    browser.tap(x, y);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

void type_keys(Browser& browser, const std::string& text)
{
    // Goes byte by byte, so the text must be ASCII; a multi-byte character would be split into
    // several keys.
    for (char c : text) {
        const std::string key(1, c);
        browser.call("Input.dispatchKeyEvent", { { "type", "keyDown" }, { "key", key }, { "text", key } });
        browser.call("Input.dispatchKeyEvent", { { "type", "keyUp" }, { "key", key } });
    }
}

void sign_in_as_demo_player(Browser& browser)
{
    // The mobile field, the password field and the button, where the layout puts them on the phone's screen.
    tap(browser, 195, 252);
    type_keys(browser, "9876543210");
    tap(browser, 195, 308);
    type_keys(browser, "matka123");
    tap(browser, 195, 374);
}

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
                // One channel is enough: a step of 24 still counts as equal, 25 does not. Alpha is
                // not compared, and the break counts a pixel once.
                if (std::abs(int(pa[i + c]) - int(pb[i + c])) > 24) {
                    ++differing;
                    break;
                }
            }
        }
    }
    // When nothing was compared the answer is 1, so an empty comparison cannot pass for a match.
    return compared ? double(differing) / double(compared) : 1.0;
}

std::shared_ptr<const platform::Picture> page_picture(Browser& browser)
{
    const auto shot = browser.call("Page.captureScreenshot", { { "format", "png" } });
    return platform::decode_picture(from_base64(shot.at("data").get<std::string>()));
}

}
