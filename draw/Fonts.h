// The two faces of the client (DejaVu Sans regular and bold) at the pixel sizes text is drawn at. Every face is
// rasterised (by FreeType, hinted) at the whole pixel size its text asks for and drawn at exactly that size, so
// no glyph is ever resampled and text stays crisp at every window size.
//
// Rasterising many sizes of both faces up front costs most of a cold start and most of the GUI's memory, so the
// atlas holds only what text has asked for: the sizes drawn so far, each with the characters drawn in it so far,
// and printable ASCII besides in the faces of fields, where players type. Text that asks for more is noted, the
// atlas is built again before the next pass, and the nearest face made so far stands in meanwhile.
#pragma once

#include "draw/RichText.h"

#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct ImFont;
struct ImFontAtlas;

namespace gui {

class Fonts {
public:
    Fonts();

    // The canvas scale (pixels per layout unit). A new scale drops the faces of the old one: their pixel sizes are
    // not drawn any more.
    void set_scale(float scale);
    float scale() const { return m_scale; }

    // The face for text of this weight drawn at this size in pixels (rounded to a whole pixel, which is the size
    // to draw it at: the face's FontSize). What the atlas lacks of it, or of text's characters, is noted for the
    // next build.
    // A field's face (Use::typed) holds printable ASCII from the start, so that typing builds no atlas.
    enum class Use { shown, typed };
    ImFont* pick(bool bold, float pixel_size, std::string_view text, Use use = Use::shown);
    // Whether text asked for a face or a character the atlas lacks.
    bool missing() const { return m_missing; }
    // The text as the face draws it. A face's glyph index spans every code up to its highest, six bytes a code,
    // so the few characters above Latin-1 that labels draw (the rupee sign, a cross) are drawn under codes of
    // their own among the C1 controls, which text never shows; storage holds the text when it is rewritten.
    std::string_view drawn_text(const ImFont* font, std::string_view text, std::string& storage) const;

    // Clears the atlas and makes every face asked for so far. False, with the atlas holding ImGui's own font, when
    // a face cannot be read. The caller makes the texture, then calls release_build_data().
    bool build(ImFontAtlas& atlas, const std::filesystem::path& assets_dir);
    // Frees what only building needed: the mapped font files, glyph ranges and the atlas's own copy of the pixels.
    void release_build_data(ImFontAtlas& atlas);

private:
    struct Face {
        bool typed = false;                 // asked for by a field: printable ASCII is its base set
        std::set<unsigned> extra;           // characters beyond the face's base set that text has drawn
        ImFont* font = nullptr;             // null until built
        std::vector<unsigned short> ranges; // ImGui glyph ranges (ImWchar) while building
    };
    using Faces = std::map<int, Face>; // by pixel size
    Face& wanted(Weight weight, int pixels);
    ImFont* stand_in(bool bold, int pixels) const;
    void note_characters(Face& face, bool bold, std::string_view text);
    // Gives the glyphs of m_drawn_as their codes in the shown faces just built.
    void move_glyphs();

    std::array<Faces, 2> m_faces;                    // regular, bold
    std::array<std::set<unsigned>, 2> m_not_in_font; // characters a face file has no glyph for
    std::map<unsigned, unsigned> m_drawn_as;         // a character above Latin-1 and the code shown faces draw it as
    std::vector<const ImFont*> m_moved;              // the faces built with those codes
    // The face files mapped into memory while building: the rasteriser reads only the tables and glyphs it needs.
    struct MappedFile {
        void* data = nullptr;
        std::size_t size = 0;
    };
    std::array<MappedFile, 2> m_files;
    ImFont* m_fallback = nullptr; // ImGui's own font when a face file cannot be read
    float m_scale = 1;
    bool m_missing = true;
};

// Where the faces are found: the font folder found at build time, then assets/fonts.
std::filesystem::path find_font(const std::filesystem::path& assets_dir, const char* file_name);

}
