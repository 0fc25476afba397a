// The web client on a page of a headless browser, used as a phone uses it: opened from the service that serves it,
// tapped with touch events, typed into with key events, and photographed.
//
//     test_support::open_client(*browser, service.site_url() + "play/");
//     test_support::sign_in_as_demo_player(*browser);
//     auto shown = test_support::page_picture(*browser);
#pragma once

#include "platform/ui/Picture.h"
#include "tests/support/Browser.h"

#include <memory>
#include <string>
#include <vector>

namespace test_support {

// The phone's screen the web tests and benchmarks use, in CSS pixels.
constexpr int phone_width = 390;
constexpr int phone_height = 844;
// The sign-in screen follows a short splash.
constexpr double splash_seconds = 5;

// Opens the page and waits until the client has started (a loaded machine takes a while to compile the module),
// then past its splash. False when the client never started.
bool open_client(Browser& browser, const std::string& url);
// A tap of one finger at a point of the page, in CSS pixels; it waits for the two frames that reach the controls.
void tap(Browser& browser, double x, double y);
// Each character as a key press with its text.
void type_keys(Browser& browser, const std::string& text);
// Signs in on the sign-in screen as the demo service's player, by taps and keys.
void sign_in_as_demo_player(Browser& browser);
// A rectangle of a picture in its pixels, right and bottom exclusive.
struct Area {
    int left, top, right, bottom;
};

// The share of pixels outside the left-out areas whose colour differs by more than a small step in some channel:
// the two renderers (SDL's software one and WebGL) round edges, sample pictures and blend text slightly differently.
double differing_share(const platform::Picture& a, const platform::Picture& b, const std::vector<Area>& left_out);
// Bytes from their base64 text, as DevTools sends pictures.
std::string from_base64(const std::string& text);
// What the page shows now, at the device's pixels.
std::shared_ptr<const platform::Picture> page_picture(Browser& browser);

}
