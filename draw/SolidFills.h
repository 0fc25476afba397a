// Opaque rectangles filled by SDL itself instead of drawn as ImGui's textured triangles: the software renderer
// fills a rectangle several times faster than it blends one, and full-screen backgrounds are most of a frame. A
// fill that a later one covers whole is skipped, and so is clearing the frame when a fill covers all of it.
#pragma once

#include "draw/FrameDiff.h"
#include "draw/Geometry.h"

#include <cstdint>
#include <deque>
#include <optional>

struct ImDrawCmd;
struct ImDrawList;
struct SDL_Renderer;

namespace gui {

class SolidFills {
public:
    explicit SolidFills(SDL_Renderer* renderer);

    // Forgets the fills of the last pass; its draw lists are gone.
    void begin_pass();
    // Fills the rectangle (pixels) with an opaque colour (ImGui's packed RGBA) at this point of the draw list,
    // clipped as the draw list is clipped there.
    void add(ImDrawList& draw_list, const Rect& px, unsigned color);
    // Whether a fill of this pass covers every pixel of an output of this size.
    bool covers(int width, int height) const;
    // What the fill a draw command runs shows, when it runs one of these fills.
    struct Shown {
        PixelArea area;
        unsigned color;
        bool covered;
    };
    std::optional<Shown> fill_of(const ImDrawCmd& command) const;
    // Keeps the fills inside this area while a part of the frame is drawn again; none for the whole frame.
    void limit_to(std::optional<PixelArea> area) { m_limit = area; }

private:
    // Whole pixels, as the triangles of the same edges would cover them.
    struct Area {
        int left, top, right, bottom;
        bool contains(const Area& other) const
        {
            return left <= other.left && top <= other.top && right >= other.right && bottom >= other.bottom;
        }
    };
    struct Fill {
        const SolidFills* owner;
        Area area;
        unsigned color;
        bool covered; // by a later fill: nothing of it would be seen
    };
    static void run(const ImDrawList* draw_list, const ImDrawCmd* command);

    SDL_Renderer* m_renderer;
    std::deque<Fill> m_fills; // the draw lists point at them until the frame is presented
    std::optional<PixelArea> m_limit;
};

}
