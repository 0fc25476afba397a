// How the lobby's sheets are drawn where drawing went wrong before: digit entry's draw switch is the number grid's,
// drawn once; the chart's neighbouring days keep apart; the stale-balance note sits clear of the top bar; the
// window stops at a readable size.
#include "tests/gui/GuiHarness.h"

#include "history/Calendar.h"
#include "markets/MarketBetting.h"
#include "platform/ui/Picture.h"
#include "platform/ui/ScreenHost.h"

#include <SDL.h>

namespace {

struct Lobby : gui_test::Harness {
    explicit Lobby(std::optional<gui::WindowSize> size = std::nullopt) : Harness(MATKA_SOURCE_DIR "/assets", size)
    {
        app->screen().load("Lobby");
        loop->run_frames(2);
    }
    // A picture of the frame as it stands.
    std::shared_ptr<const platform::Picture> shot(const std::string& name)
    {
        EXPECT_FALSE(loop->screenshot(name));
        auto picture = platform::load_picture_file(data.path() / "shots" / (name + ".png"));
        EXPECT_TRUE(picture);
        return picture;
    }
};

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

Rgb pixel(const platform::Picture& picture, int x, int y)
{
    auto at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) + static_cast<std::size_t>(x)) * 4;
    return { picture.rgba[at], picture.rgba[at + 1], picture.rgba[at + 2] };
}

TEST(GuiLobbyLook, DigitEntrysDrawSwitchIsDrawnAsTheNumberGridsOne)
{
    Lobby lobby;
    lobby.app->screen().find<MarketBetting>()->opneMarketBet();
    // Each sheet on its own over the lobby; both bars stand at the same place, with the same two controls.
    auto bar_of = [&](const char* sheet) {
        lobby.node(sheet).set_active(true);
        auto picture = lobby.shot(sheet);
        lobby.node(sheet).set_active(false);
        return picture;
    };
    auto grid = bar_of("BettingNumberPanel");
    auto digits = bar_of("BettingAnkPanel");
    int differing = 0;
    for (int y = 70; y < 126; ++y) {
        for (int x = 0; x < 412; ++x)
            differing += pixel(*grid, x, y) == pixel(*digits, x, y) ? 0 : 1;
    }
    EXPECT_EQ(differing, 0) << "pixels of the draw switch that differ between the two sheets";
}

TEST(GuiLobbyLook, NeighbouringDaysOfTheChartKeepApart)
{
    // At the size a window opens at on a 1366 x 768 desktop.
    Lobby lobby(gui::WindowSize { 324, 720 });
    lobby.node("ChartPanel").set_active(true);
    Data row;
    row.time = "30-11-2026-06-12-2026";
    row.day0 = row.day1 = row.day2 = row.day3 = row.day4 = row.day5 = row.day6 = "10068900";
    lobby.app->screen().find<Calendar>()->MarketShow({ row });
    lobby.loop->run_frames(2);
    auto picture = lobby.shot("chart");
    platform::Node& first_row = *lobby.node("CalendarContainer").children().front();
    auto day_rect = [&](int day) { return *lobby.window->renderer().drawn_rect(*first_row.text_labels()[day + 1]); };
    // Which pixel columns of the days' height hold a digit's ink.
    gui::Rect first = day_rect(0);
    auto inked = [&](int x) {
        for (int y = static_cast<int>(first.y); y < static_cast<int>(first.bottom()); ++y) {
            Rgb seen = pixel(*picture, x, y);
            if (seen.r + seen.g + seen.b > 3 * 90)
                return true;
        }
        return false;
    };
    // The widest blank between inked columns inside a day (between its side digits and its jodi), and the blank
    // between its last inked column and the next day's first.
    for (int day = 0; day < 6; ++day) {
        gui::Rect cell = day_rect(day);
        int left = static_cast<int>(cell.x);
        int right = static_cast<int>(cell.right());
        int first_ink = -1, last_ink = -1, widest_inside = 0;
        for (int x = left; x < right; ++x) {
            if (!inked(x))
                continue;
            if (last_ink >= 0)
                widest_inside = std::max(widest_inside, x - last_ink - 1);
            if (first_ink < 0)
                first_ink = x;
            last_ink = x;
        }
        int next = right;
        while (next < picture->width && !inked(next))
            ++next;
        int between = next - last_ink - 1;
        EXPECT_GE(between, 2 * widest_inside) << "days " << day << " and " << day + 1 << ": " << between
                                              << " blank columns between them, " << widest_inside << " inside one";
    }
}

TEST(GuiLobbyLook, TheStaleBalanceNoteSitsClearOfTheTopBar)
{
    Lobby lobby;
    platform::Node& note = lobby.node("BalanceAsOf");
    note.set_text("Not refreshed \u00B7 as of 21:54");
    note.set_active(true);
    lobby.loop->run_frames(2);
    auto drawn = lobby.window->renderer().drawn_rect(note);
    auto bar = lobby.window->renderer().drawn_rect(lobby.node("TopBar"));
    auto banner = lobby.window->renderer().drawn_rect(lobby.node("Banner"));
    ASSERT_TRUE(drawn && bar && banner);
    EXPECT_GE(drawn->y, bar->bottom()) << "on the top bar's border";
    EXPECT_LE(drawn->bottom(), banner->y) << "on the banner";
}

TEST(GuiWindow, StopsAtAReadableSize)
{
    gui_test::Harness gui;
    SDL_Window* window = gui.window->sdl_window();
    // Each row: the size a player drags the window to, and the size it takes.
    struct Case {
        int width, height;
        int at_least_width, at_least_height;
    };
    for (const Case& c : { Case { 250, 350, 309, 687 }, Case { 360, 800, 360, 800 } }) {
        SDL_SetWindowSize(window, c.width, c.height);
        int width = 0, height = 0;
        SDL_GetWindowSize(window, &width, &height);
        EXPECT_EQ(width, c.at_least_width) << c.width << "x" << c.height;
        EXPECT_EQ(height, c.at_least_height) << c.width << "x" << c.height;
    }
}

}
