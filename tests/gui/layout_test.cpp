// Where nodes land and how rich text splits into runs.
#include "draw/Geometry.h"
#include "draw/RichText.h"

#include <gtest/gtest.h>

namespace {

using gui::Rect;
using platform::Node;
using platform::NodeKind;

TEST(Placement, AnchorsPositionsAndSizes)
{
    // The origin is off zero, so a placement that forgot to add the parent's own offset would fail
    // every row.
    const Rect parent { 10, 20, 400, 800 };
    // Each row: anchor, position, size, and the rectangle that results.
    struct Case {
        platform::Vec2 anchor, position, size;
        Rect expected;
    };
    // The anchor picks a point in the parent and the same point on the node, and position is the
    // offset between them. In the second row x is 10 + 0.5 × 400 + 0 - 0.5 × 380 = 20; in the
    // third it is 10 + 400 - 12 - 200 = 198. A height of 0 takes the parent's too, as the last row
    // shows with 800.
    const Case cases[] = {
        { { 0, 0 }, { 16, 64 }, { 100, 40 }, { 26, 84, 100, 40 } },
        { { 0.5f, 0 }, { 0, 170 }, { 380, 300 }, { 20, 190, 380, 300 } },
        { { 1, 0 }, { -12, 10 }, { 200, 44 }, { 198, 30, 200, 44 } },
        { { 0.5f, 0.5f }, { 0, 0 }, { 340, 160 }, { 40, 340, 340, 160 } },
        { { 0, 1 }, { 0, -10 }, { 0, 60 }, { 10, 750, 400, 60 } }, // width 0: the parent's
        { { 0, 0 }, { -750, 0 }, { 320, 0 }, { -740, 20, 320, 800 } },
    };
    for (const Case& c : cases) {
        Node node(NodeKind::panel, "n");
        node.anchor = c.anchor;
        node.position = c.position;
        node.size = c.size;
        EXPECT_EQ(gui::place(node, parent), c.expected) << c.position.x << "," << c.position.y;
    }
}

TEST(Placement, TheCanvasKeepsItsShapeInAnyWindow)
{
    // Each row: window pixels, the scale, and where the canvas lands.
    struct Case {
        float width, height, scale;
        Rect bounds;
    };
    // The canvas is 412 by 915 units, scaled by the smaller of the two window ratios and centred
    // in what is left: at 1000 wide the side bars are (1000 - 412) / 2 = 294 each.
    const Case cases[] = {
        { 412, 915, 1, { 0, 0, 412, 915 } }, { 824, 1830, 2, { 0, 0, 824, 1830 } },
        { 1000, 915, 1, { 294, 0, 412, 915 } }, // wide: bars at the sides
        { 412, 1115, 1, { 0, 100, 412, 915 } }, // tall: bars above and below
    };
    for (const Case& c : cases) {
        gui::Canvas canvas(c.width, c.height);
        EXPECT_FLOAT_EQ(canvas.scale(), c.scale);
        EXPECT_EQ(canvas.bounds(), c.bounds);
    }
}

TEST(Placement, ListRowsStackInColumnsSkippingHiddenOnes)
{
    Node list(NodeKind::list, "list");
    list.style.columns = 3;
    list.style.spacing = 8;
    for (int i = 0; i < 5; ++i) {
        auto row = std::make_unique<Node>(NodeKind::panel, "row" + std::to_string(i));
        row->size = { 0, 100 };
        // Row 1 is hidden and must leave no gap, so row 2 takes the second column.
        row->set_active(i != 1);
        list.add_child(std::move(row));
    }
    // The template is a child like the rows but must not be placed, hence four results below.
    list.add_child(std::make_unique<Node>(NodeKind::item_template, "template"));
    auto placement = gui::place_rows(list, { 0, 0, 380, 500 });
    ASSERT_EQ(placement.rows.size(), 4u);
    // Two gaps of 8 come off the width before it is shared: (380 - 16) / 3 = 121.33.
    EXPECT_EQ(placement.rows[0].second, (Rect { 0, 0, 121.333336f, 100 }));
    EXPECT_EQ(placement.rows[2].second.x, 2 * (121.333336f + 8));
    // This is row 4, the fourth one visible, which wraps to the second line at 100 + 8.
    EXPECT_EQ(placement.rows[3].second, (Rect { 0, 108, 121.333336f, 100 }));
    EXPECT_FLOAT_EQ(placement.content_height, 208);

    Node empty(NodeKind::list, "empty");
    EXPECT_EQ(gui::place_rows(empty, { 0, 0, 380, 500 }).content_height, 0);
}

TEST(RichText, TagsBecomeRunsAndEverythingElseStaysText)
{
    using gui::TextRun;
    const platform::Color gold { 0xFB / 255.0f, 0xBF / 255.0f, 0x24 / 255.0f, 1 };
    const platform::Color red { 1, 0, 0, 1 };
    // Each row: the text, and the runs it gives at a base of 15 regular.
    struct Case {
        std::string text;
        std::vector<TextRun> runs;
    };
    // Closing a tag returns to the enclosing value, so "c" is 22 again after the inner 13.
    // Unknown, malformed or unfinished tags stay as text, while a stray closing tag vanishes and a
    // tag with no text after it gives no run.
    const Case cases[] = {
        { "plain", { { "plain", false, 15, {} } } },
        { "<b><size=22px>47</size></b>", { { "47", true, 22, {} } } },
        { "1<b>2</b>3", { { "1", false, 15, {} }, { "2", true, 15, {} }, { "3", false, 15, {} } } },
        { "<size=22>a<size=13>b</size>c</size>",
            { { "a", false, 22, {} }, { "b", false, 13, {} }, { "c", false, 22, {} } } },
        { "<color=#FBBF24>₹ 500</color> left", { { "₹ 500", false, 15, gold }, { " left", false, 15, {} } } },
        { "<color=red>x</color>", { { "x", false, 15, red } } },
        { "a < b and <i>c</i>", { { "a < b and <i>c</i>", false, 15, {} } } },
        { "<size=huge>x", { { "<size=huge>x", false, 15, {} } } },
        { "</b>x<b>", { { "x", false, 15, {} } } },
        { "open <b", { { "open <b", false, 15, {} } } },
        { "", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(gui::parse_rich_text(c.text, 15, gui::Weight::regular), c.runs) << c.text;
    // Untagged text takes its size and weight from the arguments, so a bold base gives a bold run.
    EXPECT_EQ(gui::parse_rich_text("x", 20, gui::Weight::bold), (std::vector<TextRun> { { "x", true, 20, {} } }));
}

}
