// Rounded rectangle fills in bands.
#include "draw/RoundedFill.h"

#include <cmath>
#include <vector>

namespace gui {

namespace {

// Indices of a convex outline's triangles, band by band from its top down: each triangle joins the two sides of
// the outline a step apart. The outline's vertices are first + step * i, for i below count.
void add_bands(ImDrawList& draw, unsigned first, unsigned step, int count, const std::vector<ImVec2>& points)
{
    int top = 0;
    for (int i = 1; i < count; ++i) {
        if (points[static_cast<std::size_t>(i)].y < points[static_cast<std::size_t>(top)].y)
            top = i;
    }
    auto index = [&](int i) { return static_cast<ImDrawIdx>(first + step * static_cast<unsigned>(i)); };
    auto next = [&](int i) { return (i + 1) % count; };
    auto previous = [&](int i) { return (i + count - 1) % count; };
    int a = next(top);
    int b = previous(top);
    draw.PrimWriteIdx(index(top));
    draw.PrimWriteIdx(index(a));
    draw.PrimWriteIdx(index(b));
    for (int made = 1; made < count - 2; ++made) {
        int after_a = next(a);
        int after_b = previous(b);
        if (points[static_cast<std::size_t>(after_a)].y <= points[static_cast<std::size_t>(after_b)].y) {
            draw.PrimWriteIdx(index(a));
            draw.PrimWriteIdx(index(after_a));
            draw.PrimWriteIdx(index(b));
            a = after_a;
        } else {
            draw.PrimWriteIdx(index(b));
            draw.PrimWriteIdx(index(after_b));
            draw.PrimWriteIdx(index(a));
            b = after_b;
        }
    }
}

}

void fill_rounded_rect(ImDrawList& draw, const ImVec2& min, const ImVec2& max, ImU32 color, float rounding)
{
    if ((color & IM_COL32_A_MASK) == 0)
        return;
    // Edges and corner radii on whole pixels: where two bands meet between pixels, the software renderer leaves a
    // row of neither.
    draw.PathRect(
        { std::round(min.x), std::round(min.y) }, { std::round(max.x), std::round(max.y) }, std::round(rounding));
    std::vector<ImVec2> points(draw._Path.begin(), draw._Path.end());
    draw.PathClear();
    // Bands run from one side to the other between outline points: with every point on a whole pixel row, bands
    // meet on whole rows too (the anti-aliased rim smooths the corners again).
    for (ImVec2& p : points)
        p.y = std::round(p.y);
    int count = static_cast<int>(points.size());
    if (count < 3)
        return;
    ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
    // Read after reserving: a reserve past 64K vertices starts the indices again.
    unsigned first = 0;

    if (!(draw.Flags & ImDrawListFlags_AntiAliasedFill)) {
        draw.PrimReserve((count - 2) * 3, count);
        first = draw._VtxCurrentIdx;
        for (const ImVec2& p : points)
            draw.PrimWriteVtx(p, uv, color);
        add_bands(draw, first, 1, count, points);
        return;
    }

    // An inner outline in full colour and an outer one transparent, half a fringe either side of the path, with
    // the rim between them; as ImGui's own anti-aliased fill.
    ImU32 transparent = color & ~IM_COL32_A_MASK;
    float half_fringe = draw._FringeScale * 0.5f;
    std::vector<ImVec2> edge_normals(points.size());
    for (int i0 = count - 1, i1 = 0; i1 < count; i0 = i1++) {
        ImVec2 d { points[static_cast<std::size_t>(i1)].x - points[static_cast<std::size_t>(i0)].x,
            points[static_cast<std::size_t>(i1)].y - points[static_cast<std::size_t>(i0)].y };
        float length2 = d.x * d.x + d.y * d.y;
        if (length2 > 0) {
            float inverse = 1.0f / std::sqrt(length2);
            d.x *= inverse;
            d.y *= inverse;
        }
        edge_normals[static_cast<std::size_t>(i0)] = { d.y, -d.x };
    }
    draw.PrimReserve((count - 2) * 3 + count * 6, count * 2);
    first = draw._VtxCurrentIdx;
    for (int i0 = count - 1, i1 = 0; i1 < count; i0 = i1++) {
        const ImVec2& n0 = edge_normals[static_cast<std::size_t>(i0)];
        const ImVec2& n1 = edge_normals[static_cast<std::size_t>(i1)];
        // The corner's offset: along the mean of both edges' normals, lengthened so that each edge moves by half
        // a fringe (up to ten times, at the sharpest corners).
        ImVec2 m { (n0.x + n1.x) * 0.5f, (n0.y + n1.y) * 0.5f };
        float length2 = m.x * m.x + m.y * m.y;
        if (length2 > 0.000001f) {
            float scale = std::fmin(1.0f / length2, 100.0f);
            m.x *= scale;
            m.y *= scale;
        }
        m.x *= half_fringe;
        m.y *= half_fringe;
        const ImVec2& p = points[static_cast<std::size_t>(i1)];
        draw.PrimWriteVtx({ p.x - m.x, p.y - m.y }, uv, color);
        draw.PrimWriteVtx({ p.x + m.x, p.y + m.y }, uv, transparent);
    }
    add_bands(draw, first, 2, count, points);
    for (int i0 = count - 1, i1 = 0; i1 < count; i0 = i1++) {
        auto inner0 = static_cast<ImDrawIdx>(first + 2u * static_cast<unsigned>(i0));
        auto inner1 = static_cast<ImDrawIdx>(first + 2u * static_cast<unsigned>(i1));
        draw.PrimWriteIdx(inner1);
        draw.PrimWriteIdx(inner0);
        draw.PrimWriteIdx(static_cast<ImDrawIdx>(inner0 + 1));
        draw.PrimWriteIdx(static_cast<ImDrawIdx>(inner0 + 1));
        draw.PrimWriteIdx(static_cast<ImDrawIdx>(inner1 + 1));
        draw.PrimWriteIdx(inner1);
    }
}

}
