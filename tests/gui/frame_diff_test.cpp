// Where a frame differs from the one shown before it: what changed far apart is drawn as areas of their own, so that a
// list's two countdowns do not draw everything between them again.
#include "draw/FrameDiff.h"
#include "draw/SolidFills.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <vector>

namespace {

using gui::FrameDiff;
using gui::PixelArea;

// A filled rectangle of a frame, and its colour.
struct Box {
    float left, top, right, bottom;
    ImU32 color;
};

constexpr ImU32 grey = IM_COL32(40, 40, 40, 255);
constexpr ImU32 gold = IM_COL32(250, 190, 40, 255);

class FrameDiffs : public testing::Test {
protected:
    FrameDiffs() : m_context(ImGui::CreateContext()), m_fills(nullptr) { }
    ~FrameDiffs() override { ImGui::DestroyContext(m_context); }

    // Compares a frame of these boxes with the last one and keeps it as shown.
    FrameDiff::Change show(const std::vector<Box>& boxes)
    {
        ImDrawList list(ImGui::GetDrawListSharedData());
        list._ResetForNewFrame();
        list.PushClipRect({ 0, 0 }, { 400, 900 });
        list.PushTextureID(font);
        for (const Box& box : boxes)
            list.AddRectFilled({ box.left, box.top }, { box.right, box.bottom }, box.color);
        ImDrawList* lists[] = { &list };
        ImDrawData data;
        data.Valid = true;
        data.CmdLists = lists;
        data.CmdListsCount = 1;
        FrameDiff::Change change = m_diff.compare(data, m_fills, font, 1);
        m_diff.keep();
        return change;
    }

    ImTextureID font = reinterpret_cast<ImTextureID>(1);

private:
    ImGuiContext* m_context;
    gui::SolidFills m_fills;
    FrameDiff m_diff;
};

TEST_F(FrameDiffs, DrawChangesFarApartAsAreasOfTheirOwn)
{
    struct Case {
        const char* name;
        std::vector<Box> before, after;
        std::vector<PixelArea> areas; // with the pixel of margin each triangle gets
    };
    const std::vector<Box> rows
        = { { 0, 0, 400, 900, grey }, { 300, 100, 360, 120, gold }, { 300, 500, 360, 520, gold } };
    auto with = [&rows](std::size_t changed, ImU32 color) {
        std::vector<Box> boxes = rows;
        boxes[changed].color = color;
        return boxes;
    };
    std::vector<Box> both = with(1, grey);
    both[2].color = grey;
    std::vector<Box> touching = rows;
    touching[2] = { 300, 118, 360, 140, gold };
    std::vector<Box> touching_changed = touching;
    touching_changed[1].color = touching_changed[2].color = grey;
    std::vector<Box> many = { { 0, 0, 400, 900, grey } };
    for (float top = 0; top < 900; top += 100)
        many.push_back({ 10, top, 20, top + 10, gold });
    std::vector<Box> many_changed = many;
    for (std::size_t i = 1; i < many_changed.size(); ++i)
        many_changed[i].color = grey;

    const Case cases[] = {
        { "nothing changed", rows, rows, {} },
        { "one countdown", rows, with(1, grey), { { 299, 99, 361, 121 } } },
        { "two countdowns far apart", rows, both, { { 299, 99, 361, 121 }, { 299, 499, 361, 521 } } },
        { "two that touch", touching, touching_changed, { { 299, 99, 361, 141 } } },
        { "more than a few: one over them all", many, many_changed, { { 9, 0, 21, 811 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.before);
        const FrameDiff::Change change = show(c.after);
        EXPECT_EQ(change.kind, c.areas.empty() ? FrameDiff::Change::Kind::none : FrameDiff::Change::Kind::area);
        EXPECT_EQ(change.areas, c.areas);
    }
}

}
