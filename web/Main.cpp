// matka in the browser: the store is brought in from IndexedDB, then the client starts on the page's canvas,
// talking to the service of the page's own origin.
#include "draw/Window.h"
#include "driver/Client.h"
#include "platform/log/Log.h"
#include "platform/net/FetchTransport.h"
#include "platform/runtime/Clock.h"
#include "wallet/FundsLink.h"
#include "web/AnimationLoop.h"
#include "web/BackGesture.h"
#include "web/BrowserSystem.h"
#include "web/PageKeyboard.h"
#include "web/PageStore.h"
#include "web/PaymentReturn.h"

#include <emscripten/emscripten.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

namespace {

// Where the page's files are put by the build (layouts, pictures, fonts).
const char* const assets_dir = "/assets";
constexpr std::chrono::milliseconds request_time_limit { 30'000 };

// The origin the page came from, "https://host:port", which serves the API as well.
EM_JS(char*, page_origin, (), {
    const origin = window.location.origin;
    const size = lengthBytesUTF8(origin) + 1;
    const text = _malloc(size);
    stringToUTF8(origin, text, size);
    return text;
});

// Everything a running client holds; it lives as long as the page.
struct PageClient {
    std::unique_ptr<platform::PreferenceStore> store;
    std::unique_ptr<platform::net::HttpTransport> transport;
    std::unique_ptr<gui::Window> window;
    platform::RealClock clock;
    web::BrowserSystem system;
    std::unique_ptr<driver::Client> client;
    std::unique_ptr<web::AnimationLoop> loop;
    std::unique_ptr<web::BackGesture> back;
};

void start_client()
{
    static PageClient page;
    std::unique_ptr<char, decltype(&std::free)> origin(page_origin(), &std::free);
    const std::string site = std::string(origin.get()) + "/";
    try {
        page.store = web::open_page_store();
    } catch (const std::exception& e) {
        platform::log::error(std::string("The store cannot be opened: ") + e.what());
        return;
    }
    page.transport = platform::net::make_fetch_transport(request_time_limit);
    std::string error;
    page.window = gui::Window::open(gui::Display::window, assets_dir, std::nullopt, error);
    if (!page.window) {
        platform::log::error(error);
        return;
    }
    page.window->set_text_entry(std::make_unique<web::PageKeyboard>());
    const double start = page.clock.now();
    page.client = std::make_unique<driver::Client>(
        driver::ClientSettings { assets_dir, site + "api/", site, false }, page.clock, std::cout,
        [start] { return page.clock.now() - start; }, *page.store, *page.transport, &page.system);
    page.loop = std::make_unique<web::AnimationLoop>(page.client->app(), *page.window);
    page.loop->step().set_link_opener(
        [](const std::string& link) { return wallet::open_app_link(page.client->app().screen(), link); });
    page.back = std::make_unique<web::BackGesture>(page.client->app().screen(), [] { page.loop->request_frame(); });
    web::follow_payment_return([](const std::string& link) {
        page.loop->step().receive_link(link);
        page.loop->request_frame();
    });
    page.client->start();
    page.loop->start();
}

}

int main()
{
    // The browser's console gets warnings and errors, with the same redaction as the desktop's log.
    platform::log::set_stderr_lines(platform::log::StderrLines::warnings);
    web::load_store_folder(start_client);
    return 0;
}
