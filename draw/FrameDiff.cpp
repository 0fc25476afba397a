// Comparing frames primitive by primitive.
#include "draw/FrameDiff.h"

#include "draw/SolidFills.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>

namespace gui {

// Grows this area to the smallest rectangle around both. An empty area takes no part: a default
// one sits at 0,0 and would drag the union to the corner. {10,10,20,20} with {30,5,40,15} added
// becomes {10,5,40,20}.
void PixelArea::add(const PixelArea& other)
{
    if (other.empty())
        return;
    if (empty()) {
        *this = other;
        return;
    }
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
}

// Right and bottom are exclusive, so areas that only touch (one ends at 20, the other starts at
// 20) do not overlap and stay separate.
bool PixelArea::overlaps(const PixelArea& other) const
{
    return !empty() && !other.empty() && left < other.right && other.left < right && top < other.bottom
        && other.top < bottom;
}

bool PixelArea::contains(const PixelArea& other) const
{
    return left <= other.left && top <= other.top && right >= other.right && bottom >= other.bottom;
}

namespace {

// The words' 64-bit digest (the standard library's hash of their bytes): two primitives that paint differently
// share one by chance once in about 2^64.
template<std::size_t count>
std::uint64_t digest_of(const std::array<std::uint32_t, count>& words)
{
    return std::hash<std::string_view> {}(
        std::string_view(reinterpret_cast<const char*>(words.data()), sizeof(std::uint32_t) * count));
}

// A callback counts as one primitive and every three indices as one triangle, which must match
// what collect() pushes.
std::size_t primitive_count(const ImDrawData& data)
{
    std::size_t count = 0;
    for (int n = 0; n < data.CmdListsCount; ++n) {
        for (const ImDrawCmd& cmd : data.CmdLists[n]->CmdBuffer)
            count += cmd.UserCallback ? 1 : cmd.ElemCount / 3;
    }
    return count;
}

}

void FrameDiff::collect(const ImDrawData& data, const SolidFills& fills, const void* font_texture)
{
    m_next.clear();
    // Exactly as many as the frame has: grown by doubling, the list would hold up to twice that.
    m_next.reserve(primitive_count(data));
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList& list = *data.CmdLists[n];
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            if (cmd.UserCallback) {
                // A callback that fill_of() does not know keeps an empty area and a digest of
                // zeros: it holds its place in the sequence, but adds nothing to the changed
                // areas.
                Primitive fill {};
                std::array<std::uint32_t, 7> words {};
                if (auto shown = fills.fill_of(cmd)) {
                    fill.area = shown->area;
                    words = { static_cast<std::uint32_t>(shown->area.left), static_cast<std::uint32_t>(shown->area.top),
                        static_cast<std::uint32_t>(shown->area.right), static_cast<std::uint32_t>(shown->area.bottom),
                        shown->color, shown->covered, 0xFFFFFFFFu };
                }
                fill.digest = digest_of(words);
                m_next.push_back(fill);
                continue;
            }
            // What the renderer clips to, rounded out: a triangle touches nothing beyond it.
            PixelArea clip { static_cast<int>(std::floor(cmd.ClipRect.x)), static_cast<int>(std::floor(cmd.ClipRect.y)),
                static_cast<int>(std::ceil(cmd.ClipRect.z)), static_cast<int>(std::ceil(cmd.ClipRect.w)) };
            // Example of the area below: corners spanning x from 10.4 to 20.2 give left 9 and
            // right 22 before clipping. A triangle wholly outside its clip ends with left at or
            // beyond right (or top and bottom so), which counts as empty.
            for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
                Primitive triangle {};
                std::array<std::uint32_t, 21> words {}; // the three vertices, the texture and the clip
                float min_x = FLT_MAX, min_y = FLT_MAX, max_x = -FLT_MAX, max_y = -FLT_MAX;
                for (unsigned corner = 0; corner < 3; ++corner) {
                    const ImDrawVert& vertex = list.VtxBuffer[static_cast<int>(
                        cmd.VtxOffset + list.IdxBuffer[static_cast<int>(cmd.IdxOffset + i + corner)])];
                    // A vertex fills five words (position, texture coordinates, colour), so the
                    // corners take words 0 to 14, the texture pointer starts at 15 and the clip
                    // takes 17 to 20. A vertex of another size would break this layout.
                    std::memcpy(&words[corner * 5], &vertex, sizeof vertex);
                    min_x = std::min(min_x, vertex.pos.x);
                    min_y = std::min(min_y, vertex.pos.y);
                    max_x = std::max(max_x, vertex.pos.x);
                    max_y = std::max(max_y, vertex.pos.y);
                }
                const void* texture = cmd.TextureId;
                std::memcpy(&words[15], &texture, sizeof texture);
                std::memcpy(&words[17], &cmd.ClipRect, sizeof cmd.ClipRect);
                triangle.digest = digest_of(words);
                // A pixel of margin: the rasteriser's edge rules, not this rounding, decide the last pixel.
                triangle.area = { std::max(clip.left, static_cast<int>(std::floor(min_x)) - 1),
                    std::max(clip.top, static_cast<int>(std::floor(min_y)) - 1),
                    std::min(clip.right, static_cast<int>(std::ceil(max_x)) + 1),
                    std::min(clip.bottom, static_cast<int>(std::ceil(max_y)) + 1) };
                // Whatever does not use the font texture counts as a picture, which
                // take_whole_pictures() then keeps uncut.
                triangle.picture = texture != font_texture;
                m_next.push_back(triangle);
            }
        }
    }
}

void FrameDiff::take_whole_pictures(PixelArea& area) const
{
    // Growing over one picture may cut another that this pass already went by, so passes repeat
    // until one changes nothing. This ends because the area only grows, and never beyond the
    // pictures of the frame.
    for (bool grown = true; grown;) {
        grown = false;
        for (const Primitive& primitive : m_next) {
            if (primitive.picture && area.overlaps(primitive.area) && !area.contains(primitive.area)) {
                area.add(primitive.area);
                grown = true;
            }
        }
    }
}

void FrameDiff::add_apart(std::vector<PixelArea>& areas, const PixelArea& area)
{
    if (area.empty())
        return;
    // A few areas at most: past that, one over them all costs less than comparing each change with every area.
    constexpr std::size_t most_areas = 4;
    // With [0,10) and [20,30) in the list on the same rows, adding [5,25) first takes in the one,
    // giving [0,25), then the other, giving [0,30). The merged area goes in only once it overlaps
    // nothing left in the list.
    PixelArea merged = area;
    for (auto it = areas.begin(); it != areas.end();) {
        if (it->overlaps(merged)) {
            merged.add(*it);
            areas.erase(it);
            it = areas.begin(); // grown, it may now overlap one it passed
        } else {
            ++it;
        }
    }
    areas.push_back(merged);
    // A fifth area folds the whole list into one, so callers get at most four back.
    if (areas.size() > most_areas) {
        PixelArea all;
        for (const PixelArea& each : areas)
            all.add(each);
        areas = { all };
    }
}

void FrameDiff::take_whole_pictures(std::vector<PixelArea>& areas) const
{
    // Grown over pictures, areas may come to overlap, and merged, cut another picture.
    for (bool settled = false; !settled;) {
        // A round settles only if no area grew and none merged; a smaller count in apart shows a
        // merge even where no area grew over a picture. The list is rebuilt through add_apart()
        // each round, so the result is both apart and free of cut pictures.
        settled = true;
        std::vector<PixelArea> apart;
        for (PixelArea area : areas) {
            const PixelArea before = area;
            take_whole_pictures(area);
            settled = settled && area == before;
            add_apart(apart, area);
        }
        settled = settled && apart.size() == areas.size();
        areas = std::move(apart);
    }
}

FrameDiff::Change FrameDiff::compare(
    const ImDrawData& data, const SolidFills& fills, const void* font_texture, std::uint64_t context)
{
    // Only m_next is rewritten here. The shown frame stays as it was until keep(), so a frame that
    // is compared but not kept does not become the one later frames are measured against.
    collect(data, fills, font_texture);
    m_next_context = context;
    // Before the first keep() there is no shown context, so the first frame is drawn whole.
    if (!m_shown_context || *m_shown_context != context)
        return { Change::Kind::whole, {} };
    std::vector<PixelArea> changed;
    std::size_t old_count = m_shown.size();
    std::size_t new_count = m_next.size();
    if (old_count == new_count) {
        for (std::size_t i = 0; i < new_count; ++i) {
            if (!(m_shown[i] == m_next[i])) {
                // Both areas are needed: the old one to paint over what has gone or moved, the new
                // one to show what has come.
                add_apart(changed, m_shown[i].area);
                add_apart(changed, m_next[i].area);
            }
        }
    } else {
        std::size_t common = std::min(old_count, new_count);
        std::size_t start = 0;
        while (start < common && m_shown[start] == m_next[start])
            ++start;
        // The common end stops short of the common start, so no primitive is counted in both. From
        // A B C to A B X C, start is 2 and end is 1: nothing of the old frame lies between, and
        // only X of the new one.
        std::size_t end = 0;
        while (end < common - start && m_shown[old_count - 1 - end] == m_next[new_count - 1 - end])
            ++end;
        // What lies between the common start and end is one change: its primitives follow each other.
        PixelArea between;
        for (std::size_t i = start; i < old_count - end; ++i)
            between.add(m_shown[i].area);
        for (std::size_t i = start; i < new_count - end; ++i)
            between.add(m_next[i].area);
        add_apart(changed, between);
    }
    // Differing primitives whose areas are all empty, such as triangles clipped away, also end
    // here: no pixel changes.
    if (changed.empty())
        return { Change::Kind::none, {} };
    take_whole_pictures(changed);
    return { Change::Kind::area, changed };
}

void FrameDiff::keep()
{
    // Swapping hands the old list's memory to the next collect(), which clears it before use. Call
    // this only after compare(), since it keeps whatever m_next holds.
    std::swap(m_shown, m_next);
    m_shown_context = m_next_context;
}

}
