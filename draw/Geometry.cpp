// Node placement and canvas scaling.
#include "draw/Geometry.h"

#include <algorithm>

namespace gui {

// Rectangles that do not meet give a width or height of zero, not a negative one.
Rect Rect::intersect(const Rect& other) const
{
    float left = std::max(x, other.x);
    float top = std::max(y, other.y);
    float r = std::min(right(), other.right());
    float b = std::min(bottom(), other.bottom());
    return { left, top, std::max(0.0f, r - left), std::max(0.0f, b - top) };
}

// The smaller ratio lets the whole canvas fit, and what is left over is split into equal margins.
// The floor of 0.01 keeps the scale above zero for a window without size.
Canvas::Canvas(float pixel_width, float pixel_height)
    : m_width(pixel_width), m_height(pixel_height),
      m_scale(std::max(0.01f, std::min(pixel_width / canvas_width, pixel_height / canvas_height))),
      m_left((pixel_width - canvas_width * m_scale) / 2), m_top((pixel_height - canvas_height * m_scale) / 2)
{ }

Rect Canvas::to_pixels(const Rect& units) const
{
    return { m_left + units.x * m_scale, m_top + units.y * m_scale, units.w * m_scale, units.h * m_scale };
}

// A size of zero takes the parent's. The anchor names the same point in parent and node: with a
// parent 200 wide at 0, a node 50 wide, anchor 0.5 and position 10, x is 100 + 10 - 25 = 85.
Rect place(const platform::Node& node, const Rect& parent)
{
    float w = node.size.x == 0 ? parent.w : node.size.x;
    float h = node.size.y == 0 ? parent.h : node.size.y;
    float x = parent.x + node.anchor.x * parent.w + node.position.x - node.anchor.x * w;
    float y = parent.y + node.anchor.y * parent.h + node.position.y - node.anchor.y * h;
    return { x, y, w, h };
}

ListPlacement place_rows(const platform::Node& list, const Rect& list_rect)
{
    ListPlacement placement;
    int columns = std::max(1, list.style.columns);
    float spacing = list.style.spacing;
    // Three columns with spacing 10 in a width of 320 give cells of 100, at 0, 110 and 220. Hidden
    // children take no cell.
    float cell_width = (list_rect.w - spacing * static_cast<float>(columns - 1)) / static_cast<float>(columns);
    float line_top = list_rect.y;
    float line_height = 0;
    int column = 0;
    for (auto& child : list.children()) {
        if (!child->shown())
            continue;
        float w = child->size.x == 0 ? cell_width : child->size.x;
        float h = child->size.y;
        float x = list_rect.x + static_cast<float>(column) * (cell_width + spacing);
        placement.rows.push_back({ child.get(), { x, line_top, w, h } });
        line_height = std::max(line_height, h);
        if (++column == columns) {
            column = 0;
            line_top += line_height + spacing;
            line_height = 0;
        }
    }
    // A full last line has already added its spacing, which is taken off again; a part-filled one
    // has yet to add its height.
    float bottom = column == 0 ? line_top - (placement.rows.empty() ? 0 : spacing) : line_top + line_height;
    placement.content_height = std::max(0.0f, bottom - list_rect.y);
    return placement;
}

float content_height(const platform::Node& panel, const Rect& panel_rect)
{
    // Starting from the panel's top keeps the result from going negative, and makes it zero
    // without shown children.
    float bottom = panel_rect.y;
    for (auto& child : panel.children()) {
        if (child->shown())
            bottom = std::max(bottom, place(*child, panel_rect).bottom());
    }
    return bottom - panel_rect.y;
}

}
