// The font atlas holds what text has drawn, and the faces of fields everything a player can type.
#include "draw/Fonts.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// The glyph the face draws the character with, looked up under the code the face draws it as.
const ImFontGlyph* glyph(const gui::Fonts& fonts, ImFont* font, char32_t c)
{
    char utf8[5];
    ImTextCharToUtf8(utf8, static_cast<unsigned>(c));
    std::string storage;
    std::string_view drawn = fonts.drawn_text(font, utf8, storage);
    unsigned code = 0;
    ImTextCharFromUtf8(&code, drawn.data(), drawn.data() + drawn.size());
    return font ? font->FindGlyphNoFallback(static_cast<ImWchar>(code)) : nullptr;
}

bool has(const gui::Fonts& fonts, ImFont* font, char32_t c)
{
    return glyph(fonts, font, c) != nullptr;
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
    EXPECT_FALSE(has(fonts, fonts.pick(false, 22, "Go"), 'x'));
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
            EXPECT_TRUE(has(fonts, font, ch)) << static_cast<unsigned>(ch);
        for (char32_t ch : c.lacks)
            EXPECT_FALSE(has(fonts, font, ch)) << static_cast<unsigned>(ch);
    }
    EXPECT_FALSE(fonts.missing());
}

TEST(GuiFonts, CharactersAboveLatin1AreTheirOwnGlyphsInASmallIndex)
{
    // The same text in a shown face, whose characters above Latin-1 move to codes of their own, and in a field's
    // face, which keeps them where they are: the glyphs must be the same.
    const std::filesystem::path assets = MATKA_SOURCE_DIR "/assets";
    const char* text = "\u20B9 500 \u2715 \u2630 caf\u00E9";
    gui::Fonts shown, typed;
    ImFontAtlas shown_atlas, typed_atlas;
    shown.pick(true, 20, text);
    typed.pick(true, 20, text, gui::Fonts::Use::typed);
    ASSERT_TRUE(shown.build(shown_atlas, assets));
    shown.release_build_data(shown_atlas);
    ASSERT_TRUE(typed.build(typed_atlas, assets));
    typed.release_build_data(typed_atlas);
    ImFont* moved = shown.pick(true, 20, "");
    ImFont* kept = typed.pick(true, 20, "", gui::Fonts::Use::typed);
    EXPECT_LE(moved->IndexLookup.Size, 0x100);
    for (char32_t c : std::u32string_view(U"\u20B9\u2715\u2630\u00E95")) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        const ImFontGlyph* a = glyph(shown, moved, c);
        const ImFontGlyph* b = glyph(typed, kept, c);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a->AdvanceX, b->AdvanceX);
        EXPECT_EQ(a->X0, b->X0);
        EXPECT_EQ(a->Y0, b->Y0);
        EXPECT_EQ(a->X1, b->X1);
        EXPECT_EQ(a->Y1, b->Y1);
    }
    // A C1 control in text is no moved character: it has no glyph, as before.
    EXPECT_EQ(glyph(shown, moved, 0x80), nullptr);
    EXPECT_EQ(glyph(shown, moved, 0x85), nullptr);
}

}
