// The web client on a phone's screen (390x844 at pixel ratio 3, a touch screen, no mouse) in a real browser
// (Debian's Chromium, headless) against the demo service: the keyboard comes up through the page's text element
// with the field's keypad and types into the field, the canvas fills the screen at the screen's pixel ratio and
// follows its rotation, and the whole tour is played by touch: sign-in typed through the page, a bet placed by
// taps, a deposit reported, the bet history scrolled by dragging, an online payment in a tab of its own and the way
// back to a refreshed balance, a panel closed by the back gesture, and a reload that stays signed in.
#include "platform/ui/Picture.h"
#include "tests/support/Browser.h"
#include "tests/support/Processes.h"
#include "tests/web/ServedClient.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace web_test;
using test_support::from_base64;

using nlohmann::json;

constexpr double ratio = 3;

// Where the controls are on this screen (CSS pixels): the layouts' 412x915 units scaled by 844/915.
struct Point {
    double x, y;
};
constexpr Point mobile_field { 195, 252 };
constexpr Point password_field { 195, 308 };
constexpr Point sign_in_button { 195, 374 };
constexpr Point menu_button { 32, 30 };
constexpr Point first_open_draw { 111, 415 };
constexpr Point single_ank { 75, 130 };
constexpr Point points_of_0 { 270, 147 };
constexpr Point bet_submit { 195, 808 };
constexpr Point close_sheet { 32, 30 };
constexpr Point side_funds { 90, 175 };
constexpr Point side_my_bets { 50, 465 };
constexpr Point add_money { 104, 269 };
constexpr Point pill_500 { 128, 135 };
constexpr Point pay_online { 195, 238 };
constexpr Point reported_amount { 195, 686 };
constexpr Point reported_reference { 195, 733 };
constexpr Point report_deposit { 195, 782 };

// The share of the pixels in a band of rows (CSS pixels) whose colour differs by more than a small step.
double band_differs(const platform::Picture& a, const platform::Picture& b, int top, int bottom)
{
    return test_support::differing_share(a, b, { { 0, 0, a.width, top }, { 0, bottom, a.width, a.height } });
}

class Phone : public web_test::ServedClient {
protected:
    void set_screen() override { browser->emulate_phone(width, height, ratio); }

    // A tap, and the frames that show what it did.
    void tap(Point at, double seconds = 0.4)
    {
        browser->tap(at.x, at.y);
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
    // Text as a phone's keyboard gives it: into the focused element of the page, not as key events.
    void type(const std::string& text)
    {
        browser->call("Input.insertText", { { "text", text } });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    void press(const std::string& key, int code)
    {
        for (const char* type : { "rawKeyDown", "keyUp" })
            browser->call("Input.dispatchKeyEvent",
                { { "type", type }, { "key", key }, { "code", key }, { "windowsVirtualKeyCode", code } });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    // The page's text element that the keyboard types into: whether it has the focus, its keypad, type and text.
    json keyboard()
    {
        return browser->evaluate("(function() { const e = document.getElementById('keyboard');"
                                 " return { focused: document.activeElement === e, keypad: e.inputMode,"
                                 " type: e.type, text: e.value }; })()");
    }
    std::shared_ptr<const platform::Picture> shot()
    {
        const json clip = { { "x", 0 }, { "y", 0 }, { "width", width }, { "height", height }, { "scale", 1 / ratio } };
        const auto taken = browser->call("Page.captureScreenshot", { { "format", "png" }, { "clip", clip } });
        return platform::decode_picture(from_base64(taken.at("data").get<std::string>()));
    }
    void sign_in()
    {
        tap(mobile_field);
        type("9876543210");
        tap(password_field);
        type("matka123");
        tap(sign_in_button);
        ASSERT_TRUE(waits_for_request(*service, "livewalletdata.php", 0)) << "the lobby asks for the balances";
        // The market list and the game menu come in.
        std::this_thread::sleep_for(std::chrono::seconds(2));
    }
    // The demo player's deposit wallet, as the service keeps it, through a sign-in of the test's own.
    double deposit()
    {
        httplib::Client client("127.0.0.1", service->port());
        if (token.empty()) {
            auto signed_in = client.Post(
                "/api/loginpass.php", httplib::Params { { "tokenver", "9876543210" }, { "password", "matka123" } });
            token = json::parse(signed_in->body).at(0).at("vertoken").get<std::string>();
        }
        auto wallet = client.Post("/api/livewalletdata.php", httplib::Params { { "verToken", token } });
        return json::parse(wallet->body).at(0).at("wallet").get<double>();
    }
    std::string token;
};

TEST_F(Phone, TheKeyboardComesUpWithTheFieldsKeypadAndTypesIntoTheField)
{
    ASSERT_NO_FATAL_FAILURE(open_client());
    EXPECT_EQ(keyboard()["focused"], false) << "no keyboard before a field is tapped";

    tap(mobile_field);
    json mobile = keyboard();
    EXPECT_EQ(mobile["focused"], true);
    EXPECT_EQ(mobile["keypad"], "numeric");
    EXPECT_EQ(mobile["type"], "text");
    // Pasted text with a letter in it: the field takes only its digits, and the element shows what it took.
    type("98765x432109");
    EXPECT_EQ(keyboard()["text"], "9876543210") << "digits only, ten at most";
    press("Backspace", 8);
    EXPECT_EQ(keyboard()["text"], "987654321");

    tap(password_field);
    json password = keyboard();
    EXPECT_EQ(password["focused"], true);
    EXPECT_EQ(password["keypad"], "text");
    EXPECT_EQ(password["type"], "password") << "nothing of a password suggested or kept by the keyboard";
    EXPECT_EQ(password["text"], "");
    // An input method's composition reaches the field once it is committed, and not before.
    browser->call("Input.imeSetComposition", { { "text", "mat" }, { "selectionStart", 3 }, { "selectionEnd", 3 } });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    type("matka");
    type("123");
    EXPECT_EQ(keyboard()["text"], "matka123");

    // The keyboard takes the bottom of the screen: the canvas moves up so that the field stays above it.
    browser->evaluate("Object.defineProperty(visualViewport, 'height', { value: 300, configurable: true });"
                      "visualViewport.dispatchEvent(new Event('resize'))");
    const json place
        = browser->evaluate("(function() { const r = document.getElementById('keyboard').getBoundingClientRect();"
                            " return { bottom: r.bottom, moved: Module.canvas.getBoundingClientRect().top }; })()");
    EXPECT_LE(place["bottom"].get<double>(), 300);
    EXPECT_LT(place["moved"].get<double>(), 0);

    // A tap off the fields lets the keyboard go, and the canvas comes back down.
    tap({ 195, 40 });
    EXPECT_EQ(keyboard()["focused"], false);
    EXPECT_EQ(browser->evaluate("Module.canvas.getBoundingClientRect().top"), 0);

    // What was typed is what the client sends.
    tap(mobile_field);
    type("0");
    tap(sign_in_button);
    EXPECT_TRUE(waits_for_request(*service, "livewalletdata.php", 0)) << service->log();
}

TEST_F(Phone, TheCanvasFillsTheScreenAtItsPixelRatioAndFollowsItsRotation)
{
    ASSERT_NO_FATAL_FAILURE(open_client());
    struct Case {
        int width, height;
        const char* orientation;
        int angle;
    };
    const Case cases[] = {
        { width, height, "portraitPrimary", 0 },
        { height, width, "landscapePrimary", 90 },
        { width, height, "portraitPrimary", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        browser->call("Emulation.setDeviceMetricsOverride",
            { { "width", c.width }, { "height", c.height }, { "deviceScaleFactor", ratio }, { "mobile", true },
                { "screenOrientation", { { "type", c.orientation }, { "angle", c.angle } } } });
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        // Every pixel of the screen is one of the canvas: text is drawn at the screen's own resolution.
        const json canvas = browser->evaluate(
            "(function() { const r = Module.canvas.getBoundingClientRect(); return [Module.canvas.width,"
            " Module.canvas.height, r.width, r.height, scrollX, scrollY]; })()");
        EXPECT_EQ(canvas, json::array({ c.width * 3, c.height * 3, c.width, c.height, 0, 0 }));
    }
}

TEST_F(Phone, PlaysTheWholeTourByTouch)
{
    ASSERT_NO_FATAL_FAILURE(open_client());
    ASSERT_NO_FATAL_FAILURE(sign_in());
    EXPECT_EQ(requests_to(*service, "loginpass.php"), 1u);
    const double before_bet = deposit();

    // A bet of 10 points on 0 in the first market's open draw, by taps.
    tap(first_open_draw, 2.5);
    tap(single_ank, 1.5);
    tap(points_of_0);
    EXPECT_EQ(keyboard()["keypad"], "numeric");
    type("10");
    tap(bet_submit);
    ASSERT_TRUE(waits_for_request(*service, "betplace.php", 0));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(deposit(), before_bet - 10);

    // The success message goes after its 3 seconds; the sheet's close control leads back to the game menu, and
    // the menu's to the lobby.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    tap(close_sheet, 1);
    tap(close_sheet, 1);

    // A deposit paid by UPI, reported from the funds sheet.
    tap(menu_button, 1.5);
    tap(side_funds, 1.5);
    tap(add_money, 1.5);
    tap(reported_amount);
    EXPECT_EQ(keyboard()["keypad"], "decimal");
    type("500");
    tap(reported_reference);
    type("UTR123456789");
    tap(report_deposit);
    ASSERT_TRUE(waits_for_request(*service, "depostierequest.php", 0));
    // The service's message stays for its 3 seconds.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    EXPECT_NE(service->log().find("deposit request"), std::string::npos) << service->log();

    // Paid online in a tab of its own; the client's tab is left meanwhile.
    const double before_payment = deposit();
    tap(pill_500);
    tap(pay_online, 1);
    const std::size_t refreshes = requests_to(*service, "livewallet.php");
    const std::string app = browser->attach_to_page("/api/getway/index.php?payment=");
    browser->emulate_phone(width, height, ratio);
    const json pay
        = browser->evaluate("(function() { const r = document.querySelector('button').getBoundingClientRect();"
                            " return [r.x + r.width / 2, r.y + r.height / 2]; })()");
    browser->tap(pay[0].get<double>(), pay[1].get<double>());
    for (int i = 0; i < 100 && deposit() == before_payment; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(deposit(), before_payment + 500);
    EXPECT_EQ(browser->evaluate("document.querySelector('a').getAttribute('href')"), "/play/#funds")
        << "the way back leads to the web client";
    // The link opens the client in the payment's tab, at the funds sheet with the balances fetched afresh (its
    // splash first), and leaves the address at /play/ for a reload.
    const json link = browser->evaluate("(function() { const r = document.querySelector('a').getBoundingClientRect();"
                                        " return [r.x + r.width / 2, r.y + r.height / 2]; })()");
    browser->tap(link[0].get<double>(), link[1].get<double>());
    EXPECT_TRUE(waits_for_request(*service, "validatetoken.php", 0, 20)) << "the kept token checked";
    EXPECT_TRUE(waits_for_request(*service, "livewallet.php", refreshes)) << "the balances fetched afresh";
    EXPECT_EQ(browser->evaluate("location.pathname + location.hash"), "/play/");
    browser->call("Page.close");
    // Back in the client's own tab, the balances are fetched afresh there too.
    const std::size_t returned = requests_to(*service, "livewallet.php");
    browser->switch_to(app);
    browser->call("Page.bringToFront", json::object());
    EXPECT_TRUE(waits_for_request(*service, "livewallet.php", returned)) << "the balances fetched afresh";

    // The return shows the funds sheet as the side panel slides away; closed, it leaves the lobby.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    tap(close_sheet, 1);

    // The bet history, scrolled by dragging: its rows move, the page does not, and the drag taps nothing.
    tap(menu_button, 1.5);
    tap(side_my_bets, 2);
    const auto top = shot();
    browser->drag(195, 700, 195, 300);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const auto dragged = shot();
    EXPECT_GT(band_differs(*top, *dragged, 80, 740), 0.05) << "the rows moved";
    EXPECT_LT(band_differs(*top, *dragged, 0, 60), 0.01) << "the title bar stayed";
    EXPECT_EQ(browser->evaluate("[scrollX, scrollY, visualViewport.scale]"), json::array({ 0, 0, 1 }));
    // Two quick taps zoom nothing.
    browser->tap(195, 400);
    browser->tap(195, 400);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(browser->evaluate("visualViewport.scale"), 1);

    // The back gesture closes the history and stays in the client; the page's history entry is put back.
    browser->evaluate("history.back()");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto closed = shot();
    EXPECT_GT(band_differs(*dragged, *closed, 60, 740), 0.2) << "the history closed";
    EXPECT_EQ(
        browser->evaluate("location.pathname + ':' + JSON.stringify(history.state)"), "/play/:{\"matka\":\"back\"}");

    // A reload keeps the player signed in: the kept token is checked instead of a second sign-in.
    const std::size_t validations = requests_to(*service, "validatetoken.php");
    browser->forget_events();
    browser->call("Page.reload");
    browser->wait_event("Page.loadEventFired");
    EXPECT_TRUE(waits_for_request(*service, "validatetoken.php", validations)) << service->log();
    EXPECT_EQ(requests_to(*service, "loginpass.php"), 2u) << "the client's one, and the test's own";
}

}
