// The two faces of the client (DejaVu Sans regular and bold) rasterised at a few pixel sizes for the current
// canvas scale. Text is drawn at its exact size from the nearest size at or above it, so it is scaled down a
// little at most and stays sharp.
#pragma once

#include <filesystem>
#include <vector>

struct ImFont;
struct ImFontAtlas;

namespace gui {

class Fonts {
public:
    // Clears the atlas and adds both faces at the sizes for this scale (pixels per layout unit). False, with the
    // atlas holding ImGui's own font, when a face cannot be read.
    bool build(ImFontAtlas& atlas, float scale, const std::filesystem::path& assets_dir);
    float scale() const { return m_scale; }
    ImFont* pick(bool bold, float pixel_size) const;

private:
    struct Face {
        float pixel_size;
        ImFont* font;
    };
    std::vector<Face> m_regular;
    std::vector<Face> m_bold;
    float m_scale = 0;
};

// Where the faces are found: the font folder found at build time, then assets/fonts.
std::filesystem::path find_font(const std::filesystem::path& assets_dir, const char* file_name);

}
