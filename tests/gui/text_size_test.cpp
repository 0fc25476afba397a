// Drawing at the window sizes people have (a phone's, the one a 1366x768 desktop gives, a landscape window):
// every glyph of the sign-in screen is drawn texel for texel from the face it was rasterised in, at a whole
// pixel, so no column of a glyph is lost or doubled; rounded surfaces are filled without a seam.
#include "tests/gui/GuiHarness.h"

#include "platform/ui/Picture.h"
#include "platform/ui/ScreenHost.h"

#include <imgui.h>

#include <cmath>

namespace {

struct GlyphCheck {
    int glyphs = 0;
    int resampled = 0; // drawn wider or narrower than its texels
    int off_pixel = 0; // not at a whole pixel
    std::string first_fault;
};

// Glyph quads are the triangles of the font texture whose texture coordinates span an area (shapes sample its
// one white texel).
GlyphCheck check_glyphs(const ImDrawData& data)
{
    GlyphCheck check;
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    for (int list = 0; list < data.CmdListsCount; ++list) {
        const ImDrawList& draw = *data.CmdLists[list];
        for (const ImDrawCmd& cmd : draw.CmdBuffer) {
            if (cmd.TextureId != atlas.TexID || cmd.UserCallback)
                continue;
            for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
                const ImDrawVert& a = draw.VtxBuffer[cmd.VtxOffset + draw.IdxBuffer[cmd.IdxOffset + i]];
                const ImDrawVert& b = draw.VtxBuffer[cmd.VtxOffset + draw.IdxBuffer[cmd.IdxOffset + i + 1]];
                float texels_w = std::fabs(b.uv.x - a.uv.x) * static_cast<float>(atlas.TexWidth);
                // The first triangle of a glyph quad runs along its top edge.
                if (texels_w < 0.5f || a.pos.y != b.pos.y)
                    continue;
                ++check.glyphs;
                float drawn_w = std::fabs(b.pos.x - a.pos.x);
                bool resampled = std::fabs(drawn_w - texels_w) > 0.01f;
                bool off_pixel = std::fabs(a.pos.x - std::round(a.pos.x)) > 0.01f
                    || std::fabs(a.pos.y - std::round(a.pos.y)) > 0.01f;
                check.resampled += resampled;
                check.off_pixel += off_pixel;
                if ((resampled || off_pixel) && check.first_fault.empty())
                    check.first_fault = "a glyph of " + std::to_string(texels_w) + " texels drawn "
                        + std::to_string(drawn_w) + " px wide at x " + std::to_string(a.pos.x) + ", y "
                        + std::to_string(a.pos.y);
            }
        }
    }
    return check;
}

TEST(GuiTextSizes, SignInGlyphsAreDrawnTexelForTexelAtEverySize)
{
    const gui::WindowSize sizes[] = { { 412, 915 }, { 324, 720 }, { 800, 600 }, { 530, 1177 } };
    for (const gui::WindowSize& size : sizes) {
        std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
        gui_test::Harness gui(MATKA_SOURCE_DIR "/assets", size);
        gui.app->screen().load("Login");
        // The loading panel gives way to the sign-in form.
        gui.loop->run_for(3.5);
        ASSERT_TRUE(gui.node("UsermobileLogin").shown()) << name;
        // Kept in the build folder, to be looked at.
        gui.loop->screenshot("login-" + name);
        std::filesystem::create_directories(MATKA_BINARY_DIR "/gui-pictures");
        std::filesystem::copy_file(gui.data.path() / "shots" / ("login-" + name + ".png"),
            MATKA_BINARY_DIR "/gui-pictures/login-" + name + ".png", std::filesystem::copy_options::overwrite_existing);

        ImDrawData* data = ImGui::GetDrawData();
        ASSERT_TRUE(data) << name;
        GlyphCheck check = check_glyphs(*data);
        EXPECT_GT(check.glyphs, 50) << name;
        EXPECT_EQ(check.resampled, 0) << name << ": " << check.first_fault;
        EXPECT_EQ(check.off_pixel, 0) << name << ": " << check.first_fault;
    }
}

TEST(GuiSurfaceSizes, RoundedSurfacesAreFilledWithoutASeamAtEverySize)
{
    const gui::WindowSize sizes[] = { { 412, 915 }, { 324, 720 }, { 800, 600 }, { 371, 833 } };
    for (const gui::WindowSize& size : sizes) {
        std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
        gui_test::Harness gui(MATKA_SOURCE_DIR "/assets", size);
        gui.app->screen().load_layout_text("Test", R"({ "root": { "name": "Root", "background": "#0B1020", "children": [
            { "kind": "button", "name": "Pill", "pos": [16, 100], "size": [120, 39], "role": "pill", "background": "#7C3AED" },
            { "kind": "button", "name": "Card", "pos": [16, 200], "size": [380, 131], "radius": 10, "background": "#7C3AED" } ] } })");
        gui.loop->run_frames(2);
        ASSERT_FALSE(gui.loop->screenshot("surfaces"));
        auto picture = platform::load_picture_file(gui.data.path() / "shots" / "surfaces.png");
        ASSERT_TRUE(picture);
        for (const char* node : { "Pill", "Card" }) {
            auto rect = gui.window->renderer().drawn_rect(gui.node(node));
            ASSERT_TRUE(rect);
            // Every row through the middle, away from the rounded ends, is the fill's colour.
            int x = static_cast<int>(rect->x + rect->w / 2);
            int seams = 0;
            for (int y = static_cast<int>(std::ceil(rect->y)) + 1; y < static_cast<int>(rect->bottom()) - 1; ++y) {
                auto at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(picture->width)
                              + static_cast<std::size_t>(x))
                    * 4;
                seams += picture->rgba[at] != 0x7C || picture->rgba[at + 1] != 0x3A || picture->rgba[at + 2] != 0xED;
            }
            EXPECT_EQ(seams, 0) << name << " " << node;
        }
    }
}

}
