// Three figures of the history lists and the chart, each against a baseline doing the same work:
//   - decoding a bet history reply of 1k to 64k rows into records, against nlohmann's raw parse of the same
//     text (the ratio stays flat as the reply grows when decoding is linear);
//   - the client work of building one page of bet rows and the longest chart (two years of weeks), against the
//     budget of 1 ms for a frame's client work;
//   - the frame times of the drawn GUI (offscreen, software renderer) while the two-year chart scrolls under the
//     wheel, against the same chart standing still and against the 60 frames a second budget.
// Every side runs in rounds, the sides taking turns; min, median and max are printed, the ratio is of medians.
// Exits non-zero when a budget is missed.
#include "bench/Rounds.h"
#include "draw/Window.h"
#include "gui/FrameLoop.h"
#include "history/Calendar.h"
#include "history/MarketdataResponse.h"
#include "history/MyBirdsHistory.h"
#include "markets/MarketGet.h"
#include "platform/app/Application.h"
#include "platform/app/ClassValues.h"
#include "platform/log/Log.h"
#include "service/Decode.h"
#include "tests/support/TestApp.h"

#include <SDL.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using bench::seconds_of;
using bench::Spread;
using bench::spread_of;

constexpr int rounds = 7;
constexpr double frame_work_budget = 0.001;
constexpr double frame_budget = 1.0 / 60.0;
constexpr int chart_weeks = 104;

void print(const char* what, const Spread& s, double scale, const char* unit)
{
    std::printf(
        "  %-34s min %9.3f  median %9.3f  max %9.3f %s\n", what, s.min * scale, s.median * scale, s.max * scale, unit);
}

std::string bet_history_reply(int rows)
{
    std::string text = R"({"MarketdataHistroy":[)";
    for (int k = 0; k < rows; ++k) {
        text += std::string(k ? "," : "") + R"({"status":1,"marketname":"Sunrise Day","amount":)"
            + std::to_string(10 + k % 90) + R"(,"panna":)" + std::to_string(1 + k % 18) + R"(,"number":)"
            + std::to_string(k % 1000) + R"(,"numberstring":")" + std::to_string(k % 1000) + R"(","opneclose":)"
            + std::to_string(1 + k % 2) + R"(,"time":"22-12-2026 09:07 PM","winning":)" + (k % 7 ? "0" : "95.5") + "}";
    }
    return text + R"(],"pagination":{"current_page":1,"total_pages":)" + std::to_string(rows / 10 + 1)
        + R"(,"total_records":)" + std::to_string(rows) + "}}";
}

std::string chart_reply(int weeks)
{
    std::string text = R"({"data":[)";
    for (int k = 0; k < weeks; ++k) {
        text += std::string(k ? "," : "") + R"({"time":"01-01-2024-07-01-2024")";
        for (int day = 0; day < 7; ++day)
            text += R"(,"day)" + std::to_string(day) + R"(":")"
                + std::to_string(10000000 + (k * 7 + day) * 1237 % 89999999) + "\"";
        text += "}";
    }
    return text + "]}";
}

bool decoding()
{
    std::printf("decoding a bet history reply (ratio: records / raw parse, medians)\n");
    for (int rows : { 1000, 4000, 16000, 64000 }) {
        const std::string reply = bet_history_reply(rows);
        std::vector<double> records, raw;
        for (int round = 0; round < rounds; ++round) {
            raw.push_back(seconds_of([&] {
                if (platform::json::Json::parse(reply).empty())
                    std::abort();
            }));
            records.push_back(seconds_of([&] {
                if (service::decode_object<MarketdataResponse>(reply)->MarketdataHistroy.size()
                    != static_cast<std::size_t>(rows))
                    std::abort();
            }));
        }
        const Spread r = spread_of(records), p = spread_of(raw);
        std::printf(" %6d rows, %7zu KiB\n", rows, reply.size() / 1024);
        print("records (ms)", r, 1e3, "ms");
        print("raw parse (ms)", p, 1e3, "ms");
        std::printf("  ratio %.2f, %.0f ns a row\n", r.median / p.median, r.median / rows * 1e9);
    }
    return true;
}

// One screen controller's rows built again and again on the real lobby layout, with every request answered at once.
bool row_building()
{
    std::printf("building rows on the lobby (budget: %.1f ms of client work a frame)\n", frame_work_budget * 1e3);
    test_support::TestApp client;
    client.http.set_default_for_all(test_support::ok("[]"));
    client.load("Lobby");
    client.frames(2);
    auto page = service::decode_object<MarketdataResponse>(bet_history_reply(10));
    auto chart = service::decode_object<CalendarData1>(chart_reply(chart_weeks));
    auto* bets = client.app.screen().find<MyBirdsHistory>();
    auto* calendar = client.app.screen().find<Calendar>();
    bool within = true;
    struct Work {
        const char* name;
        std::function<void()> build;
    };
    const Work works[] = {
        { "a page of 10 bet rows", [&] { bets->MarketShow(page->MarketdataHistroy); } },
        { "a chart of 104 weeks", [&] { calendar->MarketShow(*chart->data); } },
        { "the same 104 rows without texts",
            [&] {
                calendar->ClearCalendar();
                for (int k = 0; k < chart_weeks; ++k)
                    client.app.screen().add_row(*calendar->CalendarContainer, *calendar->CalendarTemplate);
            } },
    };
    for (const Work& work : works) {
        std::vector<double> samples;
        for (int round = 0; round < rounds * 5; ++round) {
            samples.push_back(seconds_of(work.build));
            client.frames(1); // the rows removed are freed at the end of a frame, as in the client
        }
        const Spread s = spread_of(samples);
        print(work.name, s, 1e3, "ms");
        std::printf("  ratio to budget %.2f (max %.2f)\n", s.median / frame_work_budget, s.max / frame_work_budget);
        within = within && s.median <= frame_work_budget;
    }
    return within;
}

// The real lobby drawn offscreen with the chart open, scrolled by the wheel one step a frame.
bool chart_scrolling()
{
    std::printf("drawing the two-year chart offscreen (budget: %.1f ms a frame)\n", frame_budget * 1e3);
    platform::log::set_stderr_enabled(false);
    const std::filesystem::path assets = std::filesystem::path(MATKA_SOURCE_DIR) / "assets";
    test_support::TempDir data;
    auto store = platform::PreferenceStore::open(data.path() / "prefs.sqlite3");
    gui::AdjustableClock clock;
    test_support::ScriptedTransport http(&clock);
    http.set_default_for_all(test_support::ok("[]"));
    test_support::RecordedSystem system;
    std::string error;
    auto window = gui::Window::open(gui::Display::offscreen, assets, std::nullopt, error);
    if (!window) {
        std::printf("  no offscreen window: %s\n", error.c_str());
        return false;
    }
    bool within = true;
    {
        platform::Application app(clock, assets, *store, http, system);
        platform::ClassValues::instance().reset_all();
        gui::FrameLoop loop(app, *window, clock, gui::Display::offscreen, data.path());
        MarketGet::MarketsData = R"([{"id":1,"marketname":"Sunrise Day"}])";
        app.screen().load("Lobby");
        loop.run_frames(3);
        http.queue("calendar.php", test_support::ok(chart_reply(chart_weeks)));
        app.screen().find<Calendar>()->getCalendarId(1);
        loop.run_frames(5);
        platform::Node* list = app.screen().root()->find("CalendarContainer");
        auto rect = window->renderer().drawn_rect(*list);
        if (!rect || list->children().size() != chart_weeks) {
            std::printf("  the chart did not open\n");
            return false;
        }
        const float ratio = window->pixels_per_point();
        const int x = static_cast<int>((rect->x + rect->w / 2) / ratio),
                  y = static_cast<int>((rect->y + rect->h / 2) / ratio);
        auto frame_with = [&](int wheel) {
            SDL_Event motion {};
            motion.type = SDL_MOUSEMOTION;
            motion.motion.x = x;
            motion.motion.y = y;
            SDL_PushEvent(&motion);
            if (wheel != 0) {
                SDL_Event event {};
                event.type = SDL_MOUSEWHEEL;
                event.wheel.y = wheel;
                SDL_PushEvent(&event);
            }
            return seconds_of([&] { loop.frame(); });
        };
        // The whole chart is about 130 wheel steps long: each round scrolls to the end and back.
        std::vector<double> scrolling, still;
        for (int round = 0; round < rounds; ++round) {
            for (int k = 0; k < 60; ++k)
                still.push_back(frame_with(0));
            for (int k = 0; k < 140; ++k)
                scrolling.push_back(frame_with(-1));
            for (int k = 0; k < 140; ++k)
                scrolling.push_back(frame_with(1));
        }
        const Spread s = spread_of(scrolling), c = spread_of(still);
        print("scrolling frames (ms)", s, 1e3, "ms");
        print("still frames (ms)", c, 1e3, "ms");
        std::printf("  ratio scrolling / still %.2f; median to budget %.2f, max to budget %.2f\n", s.median / c.median,
            s.median / frame_budget, s.max / frame_budget);
        within = s.median <= frame_budget;
    }
    window.reset();
    return within;
}

}

int main()
{
    bool within = decoding();
    within = row_building() && within;
    within = chart_scrolling() && within;
    return within ? 0 : 1;
}
