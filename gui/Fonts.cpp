// Font atlas building, on demand.
#include "gui/Fonts.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <fcntl.h>
#include <iterator>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gui {

namespace {

// Layout sizes the screens use most (11 captions, 13 secondary, 15 body, 20 titles, 22 result digits, 28
// balances, 34 the name); these are drawn unscaled. Rarer sizes come from the nearest one (14 from 15, 40 from
// 34): each size is a face of its own in the atlas.
constexpr float layout_sizes[] = { 11, 13, 15, 17, 20, 22, 28, 34 };
constexpr std::size_t size_count = std::size(layout_sizes);
// The body size: made first, so that the first pass has a face to measure with.
constexpr std::size_t body_size_index = 2;
// From this size up the screens show figures and names only, so the large faces hold just what they have drawn;
// smaller ones hold printable ASCII besides, for what players type.
constexpr float large_size = 24;

const char* const face_files[2] = { "DejaVuSans.ttf", "DejaVuSans-Bold.ttf" };

bool in_base_set(std::size_t size_index, unsigned c)
{
    if (layout_sizes[size_index] >= large_size)
        return c == ' ';
    return c >= 0x20 && c <= 0x7E;
}

// The file's bytes, read-only and shared with the page cache; nothing is copied.
bool map_file(const std::filesystem::path& file, void*& data, std::size_t& size)
{
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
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
std::vector<ImWchar> glyph_ranges(std::size_t size_index, const std::set<unsigned>& extra)
{
    std::vector<ImWchar> ranges;
    if (layout_sizes[size_index] >= large_size)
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
    for (auto& faces : m_faces)
        faces.resize(size_count);
    m_faces[0][body_size_index].wanted = true;
}

void Fonts::set_scale(float scale)
{
    m_scale = scale;
    m_missing = true;
}

ImFont* Fonts::pick(bool bold, float pixel_size, std::string_view text)
{
    if (m_fallback)
        return m_fallback;
    std::size_t index = 0;
    while (index + 1 < size_count && std::round(layout_sizes[index] * m_scale) < pixel_size - 0.5f)
        ++index;
    Face& chosen = face(bold, index);
    if (!chosen.wanted) {
        chosen.wanted = true;
        m_missing = true;
    }
    note_characters(chosen, bold, index, text);
    return chosen.font ? chosen.font : stand_in(bold, index);
}

void Fonts::note_characters(Face& chosen, bool bold, std::size_t index, std::string_view text)
{
    const char* at = text.data();
    const char* end = text.data() + text.size();
    while (at < end) {
        unsigned c = 0;
        at += ImTextCharFromUtf8(&c, at, end);
        if (c < 0x20 || in_base_set(index, c) || chosen.extra.count(c) || m_not_in_font[bold ? 1 : 0].count(c))
            continue;
        chosen.extra.insert(c);
        m_missing = true;
    }
}

ImFont* Fonts::stand_in(bool bold, std::size_t size_index) const
{
    // The nearest size made, of the same weight first.
    for (bool weight : { bold, !bold }) {
        const auto& faces = m_faces[weight ? 1 : 0];
        for (std::size_t distance = 0; distance < size_count; ++distance) {
            if (size_index + distance < size_count && faces[size_index + distance].font)
                return faces[size_index + distance].font;
            if (distance <= size_index && faces[size_index - distance].font)
                return faces[size_index - distance].font;
        }
    }
    return m_faces[0][body_size_index].font;
}

bool Fonts::build(ImFontAtlas& atlas, const std::filesystem::path& assets_dir)
{
    atlas.Clear();
    // Power-of-two sides keep texture coordinates exact, so each glyph is sampled texel for texel.
    atlas.Flags |= ImFontAtlasFlags_NoMouseCursors;
    m_fallback = nullptr;
    m_missing = false;
    for (auto& faces : m_faces) {
        for (auto& one : faces)
            one.font = nullptr;
    }
    // The body face is always made, so that every pass has a face to stand in.
    m_faces[0][body_size_index].wanted = true;
    for (int weight = 0; weight < 2; ++weight) {
        bool needed = false;
        for (auto& one : m_faces[weight])
            needed = needed || one.wanted;
        MappedFile& file = m_files[weight];
        if (needed && !file.data && !map_file(find_font(assets_dir, face_files[weight]), file.data, file.size)) {
            m_fallback = atlas.AddFontDefault();
            atlas.Build();
            return false;
        }
    }
    ImFontConfig config;
    // Text is drawn at whole pixel positions from a size close to its own, so oversampling buys nothing.
    config.OversampleH = 1;
    config.OversampleV = 1;
    config.PixelSnapH = true;
    // The faces of a weight share their mapped file. The atlas copies bytes it does not own for every face, so it
    // is told it owns them, and they are taken back before it would free them (release_build_data).
    config.FontDataOwnedByAtlas = true;
    for (int weight = 0; weight < 2; ++weight) {
        MappedFile& file = m_files[weight];
        for (std::size_t index = 0; index < size_count; ++index) {
            Face& one = m_faces[weight][index];
            if (!one.wanted)
                continue;
            one.ranges = glyph_ranges(index, one.extra);
            float pixels = std::round(layout_sizes[index] * m_scale);
            one.font = atlas.AddFontFromMemoryTTF(file.data, static_cast<int>(file.size), pixels, &config, one.ranges.data());
        }
    }
    atlas.Build();
    // Characters the face files have no glyph for are not asked for again.
    for (int weight = 0; weight < 2; ++weight) {
        for (auto& one : m_faces[weight]) {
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
    return true;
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
        for (auto& one : faces)
            std::vector<ImWchar>().swap(one.ranges);
    }
}

}
