// The real GUI drawn offscreen (SDL's dummy video driver, the software renderer) on a screen of the test's
// choosing, with synthetic SDL input aimed at where the controls were drawn.
#pragma once

#include "draw/Window.h"
#include "gui/FrameLoop.h"
#include "platform/app/Application.h"
#include "platform/app/ClassValues.h"
#include "platform/log/Log.h"
#include "platform/net/Http.h"
#include "platform/store/PreferenceStore.h"
#include "platform/ui/Controller.h"
#include "tests/support/Processes.h"
#include "tests/support/RecordedSystem.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gui_test {

// Notes the text argument of every operation a tap runs ("TapLog.Note" in a test's layout).
class TapLog : public platform::Controller {
public:
    static inline std::vector<std::string> taps;
    static void describe(platform::Describe<TapLog>& d) { d.op("Note", &TapLog::Note); }
    void Note(std::string what) { taps.push_back(std::move(what)); }
};
// Registered once, however many test files include this.
inline const platform::ControllerRegistration<TapLog> tap_log_registration("TapLog");

struct Harness {
    test_support::TempDir data;
    std::unique_ptr<platform::PreferenceStore> store = platform::PreferenceStore::open(data.path() / "prefs.sqlite3");
    std::unique_ptr<platform::net::HttpTransport> http = platform::net::make_curl_transport();
    test_support::RecordedSystem system;
    gui::AdjustableClock clock;
    std::unique_ptr<gui::Window> window;
    std::unique_ptr<platform::Application> app;
    std::unique_ptr<gui::FrameLoop> loop;

    explicit Harness(const std::filesystem::path& assets_dir = MATKA_SOURCE_DIR "/assets",
        std::optional<gui::WindowSize> size = std::nullopt)
    {
        platform::log::set_stderr_enabled(false);
        std::string error;
        window = gui::Window::open(gui::Display::offscreen, assets_dir, size, error);
        EXPECT_TRUE(window) << error;
        app = std::make_unique<platform::Application>(clock, assets_dir, *store, *http, system);
        platform::ClassValues::instance().reset_all();
        loop = std::make_unique<gui::FrameLoop>(*app, *window, clock, gui::Display::offscreen, data.path() / "shots");
    }
    ~Harness()
    {
        loop.reset();
        app.reset();
        window.reset();
        platform::log::set_stderr_enabled(true);
    }

    platform::Node& node(const std::string& name)
    {
        platform::Node* found = app->screen().root()->find(name);
        EXPECT_TRUE(found) << name;
        return *found;
    }

    // The first shown control under root that runs the operation, or null.
    static platform::Node* control_running(platform::Node& root, const std::string& operation)
    {
        platform::Node* found = nullptr;
        root.for_each([&](platform::Node& node) {
            if (node.shown()
                && std::ranges::any_of(node.operations, [&](auto& op) { return op.qualified() == operation; })) {
                found = &node;
                return platform::Visit::stop;
            }
            return platform::Visit::children;
        });
        return found;
    }

    // The centre of a node as drawn, in window coordinates.
    SDL_Point centre(const platform::Node& node)
    {
        auto rect = window->renderer().drawn_rect(node);
        EXPECT_TRUE(rect) << node.path() << " was not drawn";
        float ratio = window->pixels_per_point();
        if (!rect)
            return { -1, -1 };
        return { static_cast<int>((rect->x + rect->w / 2) / ratio), static_cast<int>((rect->y + rect->h / 2) / ratio) };
    }

    static void push_button(SDL_EventType type, SDL_Point at)
    {
        SDL_Event event {};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = at.x;
        event.button.y = at.y;
        SDL_PushEvent(&event);
    }
    static void push_motion(SDL_Point at)
    {
        SDL_Event event {};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = at.x;
        event.motion.y = at.y;
        SDL_PushEvent(&event);
    }
    static void push_key(SDL_Scancode key, Uint16 modifiers = KMOD_NONE)
    {
        for (SDL_EventType type : { SDL_KEYDOWN, SDL_KEYUP }) {
            SDL_Event event {};
            event.type = type;
            event.key.keysym.scancode = key;
            event.key.keysym.mod = modifiers;
            event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            SDL_PushEvent(&event);
        }
    }

    // A press and a release at the node's drawn centre, a frame apart, as a finger or mouse gives them.
    void click(const platform::Node& node)
    {
        SDL_Point at = centre(node);
        push_motion(at);
        push_button(SDL_MOUSEBUTTONDOWN, at);
        push_button(SDL_MOUSEBUTTONUP, at);
        loop->run_frames(3);
    }
    // Press at one point, move to another over a few frames, release there.
    void drag(SDL_Point from, SDL_Point to)
    {
        push_motion(from);
        push_button(SDL_MOUSEBUTTONDOWN, from);
        loop->run_frames(1);
        for (int step = 1; step <= 4; ++step) {
            push_motion({ from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4 });
            loop->run_frames(1);
        }
        push_button(SDL_MOUSEBUTTONUP, to);
        loop->run_frames(2);
    }
    // Typed one character at a time, as a keyboard delivers text.
    void type(const std::string& text)
    {
        for (char c : text) {
            SDL_Event event {};
            event.type = SDL_TEXTINPUT;
            event.text.text[0] = c;
            SDL_PushEvent(&event);
        }
        loop->run_frames(2);
    }
};

}
