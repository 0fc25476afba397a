// Solid fills run from the draw lists.
#include "gui/SolidFills.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace gui {

namespace {

// The first pixel whose centre lies at or after this edge.
int pixel_edge(float edge) { return static_cast<int>(std::ceil(edge - 0.5f)); }

}

SolidFills::SolidFills(SDL_Renderer* renderer)
    : m_renderer(renderer)
{
}

void SolidFills::begin_pass()
{
    m_fills.clear();
}

void SolidFills::add(ImDrawList& draw_list, const Rect& px, unsigned color)
{
    ImVec2 clip_min = draw_list.GetClipRectMin();
    ImVec2 clip_max = draw_list.GetClipRectMax();
    Area area { std::max(pixel_edge(px.x), pixel_edge(clip_min.x)), std::max(pixel_edge(px.y), pixel_edge(clip_min.y)),
        std::min(pixel_edge(px.right()), pixel_edge(clip_max.x)), std::min(pixel_edge(px.bottom()), pixel_edge(clip_max.y)) };
    if (area.right <= area.left || area.bottom <= area.top)
        return;
    for (Fill& earlier : m_fills) {
        if (area.contains(earlier.area))
            earlier.covered = true;
    }
    m_fills.push_back({ m_renderer, area, color, false });
    draw_list.AddCallback(&SolidFills::run, &m_fills.back());
}

std::uint64_t SolidFills::signature(std::uint64_t seed) const
{
    for (const Fill& fill : m_fills) {
        const std::uint64_t values[] = { static_cast<std::uint64_t>(fill.area.left), static_cast<std::uint64_t>(fill.area.top),
            static_cast<std::uint64_t>(fill.area.right), static_cast<std::uint64_t>(fill.area.bottom), fill.color, fill.covered };
        for (std::uint64_t value : values)
            seed = (seed ^ value) * 0x100000001B3ull;
    }
    return seed;
}

bool SolidFills::covers(int width, int height) const
{
    Area output { 0, 0, width, height };
    return std::any_of(m_fills.begin(), m_fills.end(), [&](const Fill& fill) { return fill.area.contains(output); });
}

void SolidFills::run(const ImDrawList*, const ImDrawCmd* command)
{
    const Fill& fill = *static_cast<const Fill*>(command->UserCallbackData);
    if (fill.covered)
        return;
    SDL_Rect rect { fill.area.left, fill.area.top, fill.area.right - fill.area.left, fill.area.bottom - fill.area.top };
    SDL_BlendMode saved = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawBlendMode(fill.renderer, &saved);
    // Opaque, so nothing is blended: the fill is a plain store.
    SDL_SetRenderDrawBlendMode(fill.renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(fill.renderer, static_cast<Uint8>(fill.color >> IM_COL32_R_SHIFT),
        static_cast<Uint8>(fill.color >> IM_COL32_G_SHIFT), static_cast<Uint8>(fill.color >> IM_COL32_B_SHIFT), 255);
    SDL_RenderSetClipRect(fill.renderer, nullptr);
    SDL_RenderFillRect(fill.renderer, &rect);
    SDL_SetRenderDrawBlendMode(fill.renderer, saved);
}

}
