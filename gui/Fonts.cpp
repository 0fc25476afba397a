// Font atlas building.
#include "gui/Fonts.h"

#include <imgui.h>

#include <cmath>

namespace gui {

namespace {

// Layout sizes the screens use most (11 captions, 13 secondary, 15 body, 20 titles, 22 result digits, 28
// balances, 34 the name); these are drawn unscaled. Rarer sizes come from the nearest one (14 from 15, 40 from
// 34): one more size of each face would double the atlas and its texture.
constexpr float layout_sizes[] = { 11, 13, 15, 17, 20, 22, 28, 34 };
// From this size up the screens show figures and names only, so the large faces keep to plain Latin and the
// rupee sign, which keeps the atlas (and its texture) small.
constexpr float large_size = 24;

// Latin and Latin-1, then the few symbols the screens show: dashes, quotes, bullet and ellipsis, the rupee sign,
// arrows, the menu trigram, check and cross marks, triangles and the circle.
const ImWchar glyph_ranges[] = {
    0x0020, 0x00FF,
    0x2013, 0x2014, 0x2018, 0x201D, 0x2022, 0x2022, 0x2026, 0x2026,
    0x20B9, 0x20B9,
    0x2190, 0x2193, 0x21BB, 0x21BB,
    0x2630, 0x2630,
    0x2713, 0x2717,
    0x25B2, 0x25B2, 0x25BC, 0x25BC, 0x25CF, 0x25CF,
    0,
};
const ImWchar large_glyph_ranges[] = { 0x0020, 0x007E, 0x20B9, 0x20B9, 0 };

}

std::filesystem::path find_font(const std::filesystem::path& assets_dir, const char* file_name)
{
    std::error_code ec;
#ifdef MATKA_FONT_DIR
    std::filesystem::path system_font = std::filesystem::path(MATKA_FONT_DIR) / file_name;
    if (std::filesystem::exists(system_font, ec))
        return system_font;
#endif
    return assets_dir / "fonts" / file_name;
}

bool Fonts::build(ImFontAtlas& atlas, float scale, const std::filesystem::path& assets_dir)
{
    atlas.Clear();
    m_regular.clear();
    m_bold.clear();
    m_scale = scale;
    atlas.Flags |= ImFontAtlasFlags_NoMouseCursors;
    auto regular = find_font(assets_dir, "DejaVuSans.ttf");
    auto bold = find_font(assets_dir, "DejaVuSans-Bold.ttf");
    std::error_code ec;
    if (!std::filesystem::exists(regular, ec) || !std::filesystem::exists(bold, ec)) {
        ImFont* fallback = atlas.AddFontDefault();
        m_regular.push_back({ 13, fallback });
        m_bold.push_back({ 13, fallback });
        return false;
    }
    ImFontConfig config;
    // Text is drawn at whole pixel positions from a size close to its own, so oversampling buys nothing.
    config.OversampleH = 1;
    config.OversampleV = 1;
    config.PixelSnapH = true;
    for (float size : layout_sizes) {
        float pixels = std::round(size * scale);
        const ImWchar* ranges = size >= large_size ? large_glyph_ranges : glyph_ranges;
        m_regular.push_back({ pixels, atlas.AddFontFromFileTTF(regular.c_str(), pixels, &config, ranges) });
        m_bold.push_back({ pixels, atlas.AddFontFromFileTTF(bold.c_str(), pixels, &config, ranges) });
    }
    return true;
}

ImFont* Fonts::pick(bool bold, float pixel_size) const
{
    const auto& faces = bold ? m_bold : m_regular;
    for (auto& face : faces) {
        if (face.pixel_size >= pixel_size - 0.5f)
            return face.font;
    }
    return faces.back().font;
}

}
