// Solid fills run from the draw lists.
#include "draw/SolidFills.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace gui {

namespace {

// The first pixel whose centre lies at or after this edge.
int pixel_edge(float edge)
{
    // Used for left and right edges alike, so a right or bottom edge comes out exclusive and
    // rectangles that share an edge neither overlap nor leave a gap: 10.5 gives 10, 10.6 gives 11.
    return static_cast<int>(std::ceil(edge - 0.5f));
}

}

SolidFills::SolidFills(SDL_Renderer* renderer) : m_renderer(renderer) { }

void SolidFills::begin_pass()
{
    m_fills.clear();
}

void SolidFills::add(ImDrawList& draw_list, const Rect& px, unsigned color)
{
    ImVec2 clip_min = draw_list.GetClipRectMin();
    ImVec2 clip_max = draw_list.GetClipRectMax();
    Area area { std::max(pixel_edge(px.x), pixel_edge(clip_min.x)), std::max(pixel_edge(px.y), pixel_edge(clip_min.y)),
        std::min(pixel_edge(px.right()), pixel_edge(clip_max.x)),
        std::min(pixel_edge(px.bottom()), pixel_edge(clip_max.y)) };
    if (area.right <= area.left || area.bottom <= area.top)
        return;
    // Only a single later fill that contains the whole area marks it; two that cover it between
    // them leave it drawn.
    for (Fill& earlier : m_fills) {
        if (area.contains(earlier.area))
            earlier.covered = true;
    }
    // The callback keeps a pointer to this element. A deque's push_back leaves earlier elements
    // where they are, which a vector's would not.
    m_fills.push_back({ this, area, color, false });
    draw_list.AddCallback(&SolidFills::run, &m_fills.back());
}

std::optional<SolidFills::Shown> SolidFills::fill_of(const ImDrawCmd& command) const
{
    // The callback's address tells these commands apart; only then does the user data point at a
    // Fill.
    if (command.UserCallback != &SolidFills::run)
        return std::nullopt;
    const Fill& fill = *static_cast<const Fill*>(command.UserCallbackData);
    return Shown { { fill.area.left, fill.area.top, fill.area.right, fill.area.bottom }, fill.color, fill.covered };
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
    Area area = fill.area;
    // Window::draw_area leaves callback commands out when it narrows clip rectangles, so a partial
    // redraw reaches fills through this limit instead.
    if (const auto& limit = fill.owner->m_limit)
        area = { std::max(area.left, limit->left), std::max(area.top, limit->top), std::min(area.right, limit->right),
            std::min(area.bottom, limit->bottom) };
    // Areas that do not meet come out inverted: 0 to 100 limited to 200 to 300 gives left 200,
    // right 100.
    if (area.right <= area.left || area.bottom <= area.top)
        return;
    SDL_Renderer* renderer = fill.owner->m_renderer;
    SDL_Rect rect { area.left, area.top, area.right - area.left, area.bottom - area.top };
    SDL_BlendMode saved = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawBlendMode(renderer, &saved);
    // Opaque, so nothing is blended: the fill is a plain store.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(fill.color >> IM_COL32_R_SHIFT),
        static_cast<Uint8>(fill.color >> IM_COL32_G_SHIFT), static_cast<Uint8>(fill.color >> IM_COL32_B_SHIFT), 255);
    // The area was already clipped in add(), and a clip rectangle left by an earlier command could
    // cut it wrongly.
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_RenderFillRect(renderer, &rect);
    SDL_SetRenderDrawBlendMode(renderer, saved);
}

}
