// Font atlas building, on demand.
#include "draw/Fonts.h"

#include <imgui.h>
#include <imgui_freetype.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gui {

namespace {

// The body size in layout units: its face is made first, so that the first pass has a face to measure with.
constexpr float body_size = 15;

const char* const face_files[2] = { "DejaVuSans.ttf", "DejaVuSans-Bold.ttf" };

// Faces of fields hold printable ASCII, for what players type; the others hold just what they have drawn.
bool in_base_set(bool typed, unsigned c)
{
    if (!typed)
        return c == ' ';
    return c >= 0x20 && c <= 0x7E;
}

// The codes characters above Latin-1 are drawn as in shown faces: the C1 controls, which have no glyph.
constexpr unsigned first_own_code = 0x80;
constexpr unsigned own_codes = 0x20;
// Stands for a C1 control in shown text: beyond every face's index, so drawn with the fallback glyph as before.
constexpr std::string_view beyond_index = "\xEF\xBF\xBF";

int whole_pixels(float pixel_size)
{
    return std::max(1, static_cast<int>(std::lround(pixel_size)));
}

// The file's bytes, read-only and shared with the page cache; nothing is copied.
bool map_file(const std::filesystem::path& file, void*& data, std::size_t& size)
{
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info { };
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        size = static_cast<std::size_t>(info.st_size);
        data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (data == MAP_FAILED)
            data = nullptr;
    }
    ::close(fd);
    return data != nullptr;
}

// ImGui's glyph ranges (pairs of first and last, ending with 0) of the base set and the extra characters.
std::vector<ImWchar> glyph_ranges(bool typed, const std::set<unsigned>& extra)
{
    std::vector<ImWchar> ranges;
    if (!typed)
        ranges = { 0x20, 0x20 };
    else
        ranges = { 0x20, 0x7E };
    for (unsigned c : extra) {
        if (ranges.back() + 1u == c)
            ranges.back() = static_cast<ImWchar>(c);
        else
            ranges.insert(ranges.end(), { static_cast<ImWchar>(c), static_cast<ImWchar>(c) });
    }
    ranges.push_back(0);
    return ranges;
}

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

Fonts::Fonts()
{
    wanted(Weight::regular, whole_pixels(body_size * m_scale));
}

void Fonts::set_scale(float scale)
{
    m_scale = scale;
    for (auto& faces : m_faces)
        faces.clear();
    wanted(Weight::regular, whole_pixels(body_size * m_scale));
    m_missing = true;
}

Fonts::Face& Fonts::wanted(Weight weight, int pixels)
{
    auto [it, added] = m_faces[weight == Weight::bold ? 1 : 0].try_emplace(pixels);
    if (added)
        m_missing = true;
    return it->second;
}

ImFont* Fonts::pick(bool bold, float pixel_size, std::string_view text, Use use)
{
    if (m_fallback)
        return m_fallback;
    int pixels = whole_pixels(pixel_size);
    Face& chosen = wanted(bold ? Weight::bold : Weight::regular, pixels);
    if (use == Use::typed && !chosen.typed) {
        chosen.typed = true;
        std::erase_if(chosen.extra, [](unsigned c) { return in_base_set(true, c); });
        m_missing = true;
    }
    note_characters(chosen, bold, text);
    return chosen.font ? chosen.font : stand_in(bold, pixels);
}

void Fonts::note_characters(Face& chosen, bool bold, std::string_view text)
{
    const char* at = text.data();
    const char* end = text.data() + text.size();
    while (at < end) {
        unsigned c = 0;
        at += ImTextCharFromUtf8(&c, at, end);
        if (c < 0x20 || in_base_set(chosen.typed, c) || chosen.extra.count(c) || m_not_in_font[bold ? 1 : 0].count(c))
            continue;
        chosen.extra.insert(c);
        if (c > 0xFF && !chosen.typed && m_drawn_as.size() < own_codes)
            m_drawn_as.try_emplace(c, first_own_code + static_cast<unsigned>(m_drawn_as.size()));
        m_missing = true;
    }
}

std::string_view Fonts::drawn_text(const ImFont* font, std::string_view text, std::string& storage) const
{
    // Characters from U+0080 on start with a byte from 0xC2 on.
    if (std::find(m_moved.begin(), m_moved.end(), font) == m_moved.end()
        || std::none_of(text.begin(), text.end(), [](char b) { return static_cast<unsigned char>(b) >= 0xC2; }))
        return text;
    storage.clear();
    const char* at = text.data();
    const char* end = text.data() + text.size();
    while (at < end) {
        unsigned c = 0;
        int length = ImTextCharFromUtf8(&c, at, end);
        auto moved = m_drawn_as.find(c);
        if (moved != m_drawn_as.end()) {
            storage += static_cast<char>(0xC0 | (moved->second >> 6));
            storage += static_cast<char>(0x80 | (moved->second & 0x3F));
        } else if (c >= first_own_code && c < first_own_code + own_codes) {
            storage += beyond_index;
        } else {
            storage.append(at, static_cast<std::size_t>(length));
        }
        at += length;
    }
    return storage;
}

ImFont* Fonts::stand_in(bool bold, int pixels) const
{
    // The nearest size made, of the same weight first.
    ImFont* best = nullptr;
    int best_distance = 0;
    for (bool weight : { bold, !bold }) {
        for (auto& [size, one] : m_faces[weight ? 1 : 0]) {
            int distance = std::abs(size - pixels);
            if (one.font && (!best || distance < best_distance)) {
                best = one.font;
                best_distance = distance;
            }
        }
        if (best)
            return best;
    }
    return nullptr;
}

bool Fonts::build(ImFontAtlas& atlas, const std::filesystem::path& assets_dir)
{
    atlas.Clear();
    // Power-of-two sides keep texture coordinates exact, so each glyph is sampled texel for texel.
    atlas.Flags |= ImFontAtlasFlags_NoMouseCursors;
    m_fallback = nullptr;
    m_missing = false;
    // The faces are made anew; a face that is gone may leave its address to a new one.
    m_moved.clear();
    for (auto& faces : m_faces) {
        for (auto& [size, one] : faces)
            one.font = nullptr;
    }
    for (int weight = 0; weight < 2; ++weight) {
        MappedFile& file = m_files[weight];
        if (!m_faces[weight].empty() && !file.data
            && !map_file(find_font(assets_dir, face_files[weight]), file.data, file.size)) {
            m_fallback = atlas.AddFontDefault();
            atlas.Build();
            return false;
        }
    }
    // FreeType's hinting keeps stems whole at the small sizes of captions and fields.
    atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    atlas.FontBuilderFlags = 0;
    ImFontConfig config;
    // Text is drawn at whole pixel positions at the size it was rasterised at, so oversampling buys nothing.
    config.OversampleH = 1;
    config.OversampleV = 1;
    config.PixelSnapH = true;
    // The faces of a weight share their mapped file. The atlas copies bytes it does not own for every face, so it
    // is told it owns them, and they are taken back before it would free them (release_build_data).
    config.FontDataOwnedByAtlas = true;
    for (int weight = 0; weight < 2; ++weight) {
        MappedFile& file = m_files[weight];
        for (auto& [pixels, one] : m_faces[weight]) {
            one.ranges = glyph_ranges(one.typed, one.extra);
            one.font = atlas.AddFontFromMemoryTTF(
                file.data, static_cast<int>(file.size), static_cast<float>(pixels), &config, one.ranges.data());
        }
    }
    atlas.Build();
    // Characters the face files have no glyph for are not asked for again.
    for (int weight = 0; weight < 2; ++weight) {
        for (auto& [pixels, one] : m_faces[weight]) {
            if (!one.font)
                continue;
            for (auto it = one.extra.begin(); it != one.extra.end();) {
                if (one.font->FindGlyphNoFallback(static_cast<ImWchar>(*it))) {
                    ++it;
                } else {
                    m_not_in_font[weight].insert(*it);
                    it = one.extra.erase(it);
                }
            }
        }
    }
    move_glyphs();
    return true;
}

void Fonts::move_glyphs()
{
    for (auto& faces : m_faces) {
        for (auto& [pixels, one] : faces) {
            if (!one.font || one.typed)
                continue;
            bool moved = false;
            for (ImFontGlyph& glyph : one.font->Glyphs) {
                auto it = m_drawn_as.find(glyph.Codepoint);
                if (it != m_drawn_as.end()) {
                    glyph.Codepoint = it->second;
                    moved = true;
                }
            }
            if (moved) {
                one.font->BuildLookupTable();
                m_moved.push_back(one.font);
            }
        }
    }
}

void Fonts::release_build_data(ImFontAtlas& atlas)
{
    for (ImFontConfig& config : atlas.ConfigData) {
        for (MappedFile& file : m_files) {
            if (file.data && config.FontData == file.data)
                config.FontData = nullptr;
        }
    }
    atlas.ClearInputData();
    atlas.ClearTexData();
    for (MappedFile& file : m_files) {
        if (file.data)
            ::munmap(file.data, file.size);
        file = {};
    }
    for (auto& faces : m_faces) {
        for (auto& [pixels, one] : faces)
            std::vector<ImWchar>().swap(one.ranges);
    }
}

}
