// Where a frame about to be shown differs from the one shown before it, so that only that area is drawn again.
//
// A frame is the sequence of what its draw lists paint: each triangle with its texture and clip, and each solid
// fill. Two frames are compared primitive by primitive in drawing order; a pixel that no differing primitive
// of either frame touches is painted by the same primitives in the same order in both, and keeps its colour.
// Frames of the same length are compared place by place (a countdown's digits change, their count does not);
// otherwise what lies between their common start and common end differs. Changes far apart (two countdowns of a
// list) make areas of their own, each drawn alone, rather than one area over everything between them. A picture is
// drawn whole or not at all: the renderer samples a stretched picture from where it is clipped, so an area cutting
// it would shift it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

struct ImDrawData;

namespace gui {

class SolidFills;

// A rectangle of whole pixels, right and bottom exclusive.
struct PixelArea {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    bool overlaps(const PixelArea& other) const;
    bool contains(const PixelArea& other) const;
    void add(const PixelArea& other);
    bool operator==(const PixelArea&) const = default;
};

class FrameDiff {
public:
    // What of the frame must be drawn: nothing, some areas (apart from each other), or all of it.
    struct Change {
        enum class Kind { none, area, whole } kind;
        std::vector<PixelArea> areas;
    };
    // Compares the frame with the last one kept. The context holds what decides pixels besides the draw lists
    // (output size, textures and fonts made, a cleared background): when it differs, the whole frame changed.
    // Text and shapes are drawn from the font texture, which is never stretched.
    Change compare(const ImDrawData& data, const SolidFills& fills, const void* font_texture, std::uint64_t context);
    // Keeps the frame last compared as the one now shown.
    void keep();

private:
    // Two frames' lists are held at once, a few thousand primitives each, so a primitive keeps a digest of what
    // it paints instead of the words themselves.
    struct Primitive {
        std::uint64_t digest = 0; // of the vertices, texture and clip of a triangle, or of a fill
        PixelArea area;           // the pixels it may touch
        bool picture = false;
        bool operator==(const Primitive& other) const { return digest == other.digest; }
    };
    void collect(const ImDrawData& data, const SolidFills& fills, const void* font_texture);
    // Grows the area over every picture it cuts.
    void take_whole_pictures(PixelArea& area) const;
    // Grows each area so, keeping them apart.
    void take_whole_pictures(std::vector<PixelArea>& areas) const;
    // Adds the area to those apart from each other, merging it with any it overlaps.
    static void add_apart(std::vector<PixelArea>& areas, const PixelArea& area);

    std::vector<Primitive> m_shown;
    std::vector<Primitive> m_next;
    std::optional<std::uint64_t> m_shown_context;
    std::uint64_t m_next_context = 0;
};

}
