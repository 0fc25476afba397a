// End to end: the real GUI offscreen signs in to matka-service with clicks and typing at the drawn controls,
// and reaches the lobby with the account's balance on its home.
#include "tests/gui/GuiHarness.h"

#include "platform/ui/ScreenHost.h"
#include "service/Service.h"

#include <regex>

namespace {

// The demo account the service prints at start, after its "listening" line.
std::pair<std::string, std::string> demo_credentials(const test_support::ServiceProcess& service)
{
    std::regex line("demo: sign in with mobile ([0-9]+) and password (\\S+)");
    for (int tries = 0; tries < 100; ++tries) {
        for (auto& text : service.output()) {
            std::smatch match;
            if (std::regex_search(text, match, line))
                return { match[1], match[2] };
        }
        SDL_Delay(20);
    }
    return {};
}

TEST(GuiSignIn, ClicksAndTypingAtTheDrawnControlsReachTheLobby)
{
    test_support::ServiceProcess service({ "--demo" });
    auto [mobile, password] = demo_credentials(service);
    ASSERT_FALSE(mobile.empty()) << "the service printed no demo account";

    gui_test::Harness gui;
    service::AppUrl = service.app_url();
    service::AppUrl1 = service.site_url();
    gui.app->screen().load("Login");
    // The loading panel gives way to the sign-in form.
    gui.loop->run_for(3.5);

    platform::Node& mobile_field = gui.node("UsermobileLogin");
    platform::Node& password_field = gui.node("PasswordLogin");
    gui.click(mobile_field);
    gui.type(mobile);
    gui.click(password_field);
    gui.type(password);
    EXPECT_EQ(mobile_field.text(), mobile);
    EXPECT_EQ(password_field.text(), password);

    platform::Node* sign_in = gui_test::Harness::control_running(*gui.app->screen().root(), "Login.LoginWithPassword");
    ASSERT_TRUE(sign_in);
    gui.click(*sign_in);
    for (int i = 0; i < 40 && gui.app->screen().screen_name() != "Lobby"; ++i)
        gui.loop->run_for(0.25);
    ASSERT_EQ(gui.app->screen().screen_name(), "Lobby");

    // The home refresh fills the balance from the service.
    gui.loop->run_for(1.5);
    platform::Node& balance = gui.node("HomeMainWallet");
    EXPECT_TRUE(gui.window->renderer().drawn_rect(balance));
    EXPECT_FALSE(balance.text().empty());
    EXPECT_FALSE(gui.app->screen().quit_requested());
}

}
