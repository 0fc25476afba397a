// The font atlas holds what text has drawn, and the faces of fields everything a player can type.
#include "gui/Fonts.h"

#include <imgui.h>

#include <gtest/gtest.h>

#include <string_view>

namespace {

bool has(ImFont* font, ImWchar c)
{
    return font && font->FindGlyphNoFallback(c) != nullptr;
}

TEST(GuiFonts, LabelFacesHoldWhatTheyDrewAndFieldFacesWhatCanBeTyped)
{
    gui::Fonts fonts;
    ImFontAtlas atlas;
    const std::filesystem::path assets = MATKA_SOURCE_DIR "/assets";
    fonts.pick(true, 30, "\u20B9 120");
    fonts.pick(false, 18, "", gui::Fonts::Use::typed);
    // Shown first and typed into afterwards: the field needs the face rebuilt with all it can take.
    fonts.pick(false, 22, "Go");
    ASSERT_TRUE(fonts.build(atlas, assets));
    fonts.release_build_data(atlas);
    EXPECT_FALSE(fonts.missing());
    EXPECT_FALSE(has(fonts.pick(false, 22, "Go"), 'x'));
    fonts.pick(false, 22, "", gui::Fonts::Use::typed);
    EXPECT_TRUE(fonts.missing());
    ASSERT_TRUE(fonts.build(atlas, assets));
    fonts.release_build_data(atlas);

    struct Case {
        bool bold;
        float size;
        std::u32string_view holds;
        std::u32string_view lacks;
    };
    const Case cases[] = {
        { true, 30, U"\u20B9 120", U"Ax~" },
        { false, 18, U" Az09~!@", U"" },
        { false, 22, U"Gox~", U"" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + (c.bold ? " bold" : ""));
        ImFont* font = fonts.pick(c.bold, c.size, "");
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->FontSize, c.size);
        for (char32_t ch : c.holds)
            EXPECT_TRUE(has(font, static_cast<ImWchar>(ch))) << static_cast<unsigned>(ch);
        for (char32_t ch : c.lacks)
            EXPECT_FALSE(has(font, static_cast<ImWchar>(ch))) << static_cast<unsigned>(ch);
    }
    EXPECT_FALSE(fonts.missing());
}

}
