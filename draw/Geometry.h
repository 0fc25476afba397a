// Where nodes land: rectangles in layout units, the canvas that scales them into the window, list placement.
//
// A node's rectangle comes from its parent's: its anchor picks a point of the parent (0..1 on each axis), its
// position is the offset of its own pivot (the same fraction of its own size) from that point, and a size of 0
// takes the parent's extent on that axis. Rows of a list container are placed by the list instead: one after
// the other, in `columns` per line, `spacing` apart, starting at the list's top-left corner.
#pragma once

#include "platform/ui/Node.h"

#include <vector>

namespace gui {

struct Rect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    float right() const { return x + w; }
    float bottom() const { return y + h; }
    bool contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    Rect intersect(const Rect& other) const;
    bool operator==(const Rect&) const = default;
};

// The logical canvas of every layout, in layout units.
inline constexpr float canvas_width = 412;
inline constexpr float canvas_height = 915;

// The canvas scaled uniformly into a window of the given pixel size, centred (letterboxed).
class Canvas {
public:
    Canvas(float pixel_width, float pixel_height);
    float scale() const { return m_scale; }
    Rect to_pixels(const Rect& units) const;
    Rect bounds() const { return to_pixels({ 0, 0, canvas_width, canvas_height }); }
    float pixel_width() const { return m_width; }
    float pixel_height() const { return m_height; }

private:
    float m_width;
    float m_height;
    float m_scale;
    float m_left;
    float m_top;
};

// The rectangle of a node placed in its parent's rectangle (layout units).
Rect place(const platform::Node& node, const Rect& parent);

// The rectangles of the shown rows of a list container, in child order, and the height they take together.
struct ListPlacement {
    std::vector<std::pair<const platform::Node*, Rect>> rows;
    float content_height = 0;
};
ListPlacement place_rows(const platform::Node& list, const Rect& list_rect);

// The height the children of a scrolling panel take below its top edge (layout units).
float content_height(const platform::Node& panel, const Rect& panel_rect);

}
