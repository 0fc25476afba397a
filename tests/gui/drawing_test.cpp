// What the cheaper ways of drawing must not change: text shown first at runtime in a new size or with a new
// character is drawn from its own face in the first frame that shows it; surfaces filled by SDL directly, or
// skipped as covered, leave the same pixels; pictures drawn smaller are averaged down, not sampled; a frame of
// which only a few labels changed, drawn again only where they changed, shows what the whole frame shows.
#include "tests/gui/GuiHarness.h"

#include "draw/Png.h"
#include "platform/ui/Picture.h"
#include "platform/ui/ScreenHost.h"

#include <fstream>
#include <iterator>

namespace {

struct Screen : gui_test::Harness {
    explicit Screen(const std::string& layout, const std::filesystem::path& assets_dir = MATKA_SOURCE_DIR "/assets")
        : Harness(assets_dir)
    {
        app->screen().load_layout_text("Test", layout);
        loop->run_frames(2);
    }

    // The bytes of a screenshot drawn now.
    std::string shot_bytes(const std::string& name)
    {
        EXPECT_FALSE(loop->screenshot(name));
        std::ifstream in(data.path() / "shots" / (name + ".png"), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::shared_ptr<const platform::Picture> shot(const std::string& name)
    {
        EXPECT_FALSE(loop->screenshot(name));
        auto picture = platform::load_picture_file(data.path() / "shots" / (name + ".png"));
        EXPECT_TRUE(picture);
        return picture;
    }
};

struct Pixel {
    int r, g, b;
    bool operator==(const Pixel&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Pixel& p)
{
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}

Pixel pixel(const platform::Picture& picture, int x, int y)
{
    auto at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) + static_cast<std::size_t>(x)) * 4;
    return { picture.rgba[at], picture.rgba[at + 1], picture.rgba[at + 2] };
}

std::string label_screen(const std::string& text)
{
    return R"({ "root": { "name": "Root", "background": "#0B1020", "children": [
        { "kind": "label", "name": "Caption", "pos": [16, 100], "size": [380, 60], "font_size": 15, "text": ")"
        + text + R"(" } ] } })";
}

TEST(GuiText, ShownFirstAtRuntimeIsDrawnFromItsOwnFaceInThatVeryFrame)
{
    // Each row: a text that asks for a size, a weight or characters no earlier frame drew. The last one has
    // characters the font has no glyph for: they must not keep asking for the atlas to be built again.
    const char* texts[] = {
        "<size=28px>12,345</size>",
        "<b>Jodi</b> \u2715 \u20B9 500",
        "<size=11>caf\u00E9</size> <size=40><b>MATKA</b></size>",
        "\u4E2D\u6587 and \u2630",
    };
    for (const char* text : texts) {
        std::string expected;
        {
            Screen from_start(label_screen(text));
            expected = from_start.shot_bytes("expected");
        }
        // Set before a frame, the text is seen first by the frame's input pass; set just before a screenshot, by
        // the drawing pass itself.
        {
            Screen before_frame(label_screen(""));
            before_frame.node("Caption").set_text(text);
            before_frame.window->capture_next_frame();
            before_frame.loop->run_frames(1);
            auto file = before_frame.data.path() / "first-frame.png";
            ASSERT_FALSE(before_frame.window->save_png(file));
            std::ifstream in(file, std::ios::binary);
            EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), expected)
                << text;
            EXPECT_FALSE(before_frame.window->fonts_missing()) << text;
        }
        Screen before_shot(label_screen(""));
        before_shot.node("Caption").set_text(text);
        EXPECT_EQ(before_shot.shot_bytes("shot"), expected) << text;
    }
}

TEST(GuiText, ALongBalanceStaysWithinItsPlaceInTheBalanceChip)
{
    // Each row: a deposit balance as the chip shows it. Amounts keep their paise, so a large one is longer than
    // the chip's place for it and, drawn at its own size, ran into the winnings beside it.
    const char* balances[] = { "5790", "12345.67", "1005607.99" };
    for (const char* balance : balances) {
        Screen lobby(R"({ "root": { "name": "Root", "children": [] } })");
        lobby.app->screen().load("Lobby");
        lobby.loop->run_frames(2);
        lobby.node("HomeLiveWalletChip").set_active(false);
        platform::Node& amount = lobby.node("HomeMainWallet");
        amount.set_text(balance);
        lobby.loop->run_frames(2);
        auto shot = lobby.shot("chip");
        auto rect = lobby.window->renderer().drawn_rect(amount);
        ASSERT_TRUE(shot && rect) << balance;
        // Nothing amber to the right of the label, where the winnings would be.
        int amber_outside = 0;
        int amber_inside = 0;
        for (int y = static_cast<int>(rect->y); y < static_cast<int>(rect->bottom()); ++y) {
            for (int x = static_cast<int>(rect->x); x < std::min(shot->width, static_cast<int>(rect->right()) + 60);
                 ++x) {
                Pixel p = pixel(*shot, x, y);
                bool amber = p.r > 180 && p.g > 120 && p.b < 110;
                if (amber)
                    ++(x < static_cast<int>(rect->right()) + 1 ? amber_inside : amber_outside);
            }
        }
        EXPECT_GT(amber_inside, 0) << balance;
        EXPECT_EQ(amber_outside, 0) << balance;
    }
}

TEST(GuiSurfaces, ShowWhatIsOnTopWhetherFilledBySdlOrSkippedAsCovered)
{
    Screen screen(R"({ "root": { "name": "Root", "background": "#FF0000", "children": [
        { "name": "Hidden", "pos": [16, 100], "size": [100, 100], "background": "#0000FF" },
        { "kind": "label", "name": "Under", "pos": [16, 100], "size": [100, 100], "text": "under", "color": "#FFFF00" },
        { "name": "Cover", "pos": [8, 92], "size": [116, 116], "background": "#00FF00" },
        { "name": "Glass", "pos": [200, 100], "size": [100, 100], "background": [0, 0, 1, 0.5] },
        { "name": "Card", "pos": [16, 300], "size": [380, 160], "radius": 12, "background": "#FFFFFF" },
        { "name": "Sheet", "pos": [0, 0], "size": [412, 915], "background": "#123456", "active": false }
      ] } })");
    auto drawn = screen.shot("surfaces");
    // Each row: a point, and the colour it must show.
    struct Case {
        int x, y;
        Pixel expected;
    };
    const Case cases[] = {
        { 66, 150, { 0, 255, 0 } },      // the cover, over the panel and the text it hides
        { 10, 94, { 0, 255, 0 } },       // the cover's own edge, beyond what it hides
        { 4, 90, { 255, 0, 0 } },        // the background around it
        { 250, 150, { 128, 0, 128 } },   // half blue over red
        { 206, 380, { 255, 255, 255 } }, // the card: its middle,
        { 18, 302, { 255, 0, 0 } },      // outside its rounded corner,
        { 22, 306, { 255, 255, 255 } },  // inside it,
        { 16, 380, { 255, 255, 255 } },  // its left edge,
        { 394, 458, { 255, 0, 0 } },     // outside the bottom right corner
        { 390, 454, { 255, 255, 255 } },
    };
    for (const Case& c : cases) {
        Pixel seen = pixel(*drawn, c.x, c.y);
        EXPECT_NEAR(seen.r, c.expected.r, 2) << c.x << "," << c.y << " " << seen;
        EXPECT_NEAR(seen.g, c.expected.g, 2) << c.x << "," << c.y << " " << seen;
        EXPECT_NEAR(seen.b, c.expected.b, 2) << c.x << "," << c.y << " " << seen;
    }

    // A sheet over everything, then gone again: the frame after it shows the screen, not what the sheet left.
    screen.node("Sheet").set_active(true);
    EXPECT_EQ(pixel(*screen.shot("sheet"), 4, 90), (Pixel { 0x12, 0x34, 0x56 }));
    screen.node("Sheet").set_active(false);
    screen.app->screen().root()->style.background = {};
    EXPECT_EQ(pixel(*screen.shot("no-background"), 4, 90), (Pixel { 0x06, 0x09, 0x14 }));
}

TEST(GuiPictures, DrawnSmallerAreAveragedDownAndDrawnWholeStaySharp)
{
    test_support::TempDir assets;
    std::filesystem::create_directories(assets.path() / "pictures");
    // Black and white squares of one pixel.
    std::vector<std::uint8_t> checker;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            std::uint8_t v = (x + y) % 2 ? 255 : 0;
            checker.insert(checker.end(), { v, v, v, 255 });
        }
    }
    ASSERT_FALSE(gui::write_png(assets.path() / "pictures" / "checker.png", 4, 4, checker));
    Screen screen(R"({ "root": { "name": "Root", "background": "#FF0000", "children": [
        { "kind": "image", "name": "Small", "pos": [100, 100], "size": [2, 2], "picture": "pictures/checker.png" },
        { "kind": "image", "name": "Whole", "pos": [200, 100], "size": [4, 4], "picture": "pictures/checker.png" } ] } })",
        assets.path());
    auto drawn = screen.shot("pictures");
    for (int y = 100; y < 102; ++y) {
        for (int x = 100; x < 102; ++x) {
            Pixel seen = pixel(*drawn, x, y);
            EXPECT_NEAR(seen.r, 128, 8) << x << "," << y;
            EXPECT_EQ(seen.r, seen.b) << x << "," << y;
        }
    }
    EXPECT_EQ(pixel(*drawn, 200, 100), (Pixel { 0, 0, 0 }));
    EXPECT_EQ(pixel(*drawn, 201, 100), (Pixel { 255, 255, 255 }));
    EXPECT_EQ(pixel(*drawn, 202, 101), (Pixel { 255, 255, 255 }));
}

// The rows of a countdown, drawn over a rounded card, a stretched picture and a translucent panel.
struct CountdownFrame {
    const char* first;
    const char* second;
    const char* third;
    bool glass;
};

std::string countdown_screen(const CountdownFrame& frame)
{
    auto label = [](const char* name, int y, int size, const char* text) {
        return std::string(R"({ "kind": "label", "name": ")") + name + R"(", "pos": [40, )" + std::to_string(y)
            + R"(], "size": [300, 40], "font_size": )" + std::to_string(size) + R"(, "text": ")" + text + R"(" })";
    };
    return R"({ "root": { "name": "Root", "background": "#0B1020", "children": [
        { "name": "Card", "pos": [16, 90], "size": [380, 200], "radius": 12, "background": "#1B2340" },
        { "kind": "image", "name": "Stretched", "pos": [200, 110], "size": [37, 37], "picture": "pictures/checker.png" },
        )"
        + label("First", 100, 15, frame.first) + ",\n" + label("Second", 150, 22, frame.second) + ",\n"
        + label("Third", 200, 13, frame.third) + R"(,
        { "name": "Glass", "pos": [150, 140], "size": [120, 80], "background": [1, 1, 1, 0.3], "active": )"
        + (frame.glass ? "true" : "false") + R"( } ] } })";
}

// Where the last frame's pixels are kept: the software renderer's own window, or a texture the frames are drawn
// into and copied from, as for renderers that keep no pixels between frames.
enum class KeptIn { window, texture };

TEST(GuiPartialFrames, ShowWhatTheWholeFrameShows)
{
    test_support::TempDir assets;
    std::filesystem::create_directories(assets.path() / "pictures");
    std::vector<std::uint8_t> checker;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            std::uint8_t v = (x + y) % 2 ? 255 : 30;
            checker.insert(checker.end(), { v, static_cast<std::uint8_t>(255 - v), v, 255 });
        }
    }
    ASSERT_FALSE(gui::write_png(assets.path() / "pictures" / "checker.png", 4, 4, checker));
    // Each row: the next second of the countdowns. Digits change in place, texts grow and shrink, a panel over
    // them comes and goes, and a frame changes nothing.
    const CountdownFrame frames[] = {
        { "00:10:05", "01:59:59", "Closed", false },
        { "00:10:04", "01:59:58", "Closed", false },
        { "00:10:03", "02:00:00", "Closed", false },
        { "00:10:02", "1:59", "Opens at <b>09:00 PM</b>", false },
        { "00:10:01", "1:58", "Opens at <b>09:00 PM</b>", true },
        { "00:10:00", "1:57", "Opens at <b>09:00 PM</b>", true },
        { "00:10:00", "1:57", "Opens at <b>09:00 PM</b>", true },
        { "00:09:59", "", "Closed", false },
    };
    for (KeptIn kept : { KeptIn::window, KeptIn::texture }) {
        SCOPED_TRACE(kept == KeptIn::window ? "kept in the window" : "kept in a texture");
        auto keep = [kept](Screen& screen) {
            if (kept == KeptIn::texture) {
                ASSERT_TRUE(screen.window->keep_frames_in_texture());
            }
        };
        // One window at a time: each frame drawn whole on a screen of its own first.
        std::vector<std::shared_ptr<const platform::Picture>> whole;
        for (std::size_t i = 0; i < std::size(frames); ++i) {
            Screen screen(countdown_screen(frames[i]), assets.path());
            keep(screen);
            whole.push_back(screen.shot("whole-" + std::to_string(i)));
        }
        Screen partial(countdown_screen(frames[0]), assets.path());
        keep(partial);
        for (std::size_t i = 0; i < std::size(frames); ++i) {
            const CountdownFrame& frame = frames[i];
            partial.node("First").set_text(frame.first);
            partial.node("Second").set_text(frame.second);
            partial.node("Third").set_text(frame.third);
            partial.node("Glass").set_active(frame.glass);
            partial.loop->run_frames(1);
            auto drawn = partial.shot("partial-" + std::to_string(i));
            ASSERT_EQ(drawn->rgba.size(), whole[i]->rgba.size());
            auto differs = std::mismatch(drawn->rgba.begin(), drawn->rgba.end(), whole[i]->rgba.begin());
            std::size_t at = static_cast<std::size_t>(differs.first - drawn->rgba.begin()) / 4;
            EXPECT_EQ(differs.first, drawn->rgba.end())
                << "frame " << i << " differs first at " << at % static_cast<std::size_t>(drawn->width) << ","
                << at / static_cast<std::size_t>(drawn->width);
        }
    }
}

}

namespace {

TEST(GuiPng, FramesEncodedInBandsDecodeToTheSamePixels)
{
    // Five rows of distinct pixels, some see-through, read in bands that do and do not divide the height.
    const int width = 3, height = 5;
    std::vector<std::uint8_t> source;
    for (int i = 0; i < width * height; ++i)
        source.insert(source.end(),
            { static_cast<std::uint8_t>(i * 17), static_cast<std::uint8_t>(255 - i), 40,
                static_cast<std::uint8_t>(i * 16) });
    for (int rows_per_band : { 1, 2, 5, 8 }) {
        std::vector<int> firsts;
        auto bytes = gui::encode_png(width, height, rows_per_band, [&](int first, int count, std::uint8_t* rgba) {
            firsts.push_back(first);
            std::copy_n(source.begin() + first * width * 4, count * width * 4, rgba);
            return true;
        });
        ASSERT_TRUE(bytes) << rows_per_band;
        EXPECT_EQ(firsts.size(), static_cast<std::size_t>((height + rows_per_band - 1) / rows_per_band))
            << rows_per_band;
        auto picture
            = platform::decode_picture(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        ASSERT_TRUE(picture) << rows_per_band;
        EXPECT_EQ(picture->width, width);
        EXPECT_EQ(picture->height, height);
        EXPECT_EQ(picture->pixels(), source) << rows_per_band;
    }
}

TEST(GuiPng, AnUnreadableBandOrNoPixelsGiveNoPicture)
{
    auto fails_second = [](int first, int, std::uint8_t*) { return first == 0; };
    EXPECT_FALSE(gui::encode_png(4, 4, 2, fails_second));
    auto never_called = [](int, int, std::uint8_t*) -> bool {
        ADD_FAILURE();
        return true;
    };
    EXPECT_FALSE(gui::encode_png(0, 4, 2, never_called));
    EXPECT_FALSE(gui::encode_png(4, 4, 0, never_called));
}

}
