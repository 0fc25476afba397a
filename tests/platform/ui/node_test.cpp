// The node tree on its own: walking it, rows keeping their place, and change handlers held by subscriptions.
#include "platform/ui/Node.h"

#include <gmock/gmock.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using platform::Node;
using platform::NodeKind;
using platform::Subscription;
using platform::Visit;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

// Root { A { A1 }, B { B1 } }
std::unique_ptr<Node> small_tree()
{
    auto root = std::make_unique<Node>(NodeKind::panel, "Root");
    // The parent takes ownership and hands back a reference to the child, which is how the next
    // line can add to it.
    Node& a = root->add_child(std::make_unique<Node>(NodeKind::panel, "A"));
    a.add_child(std::make_unique<Node>(NodeKind::label, "A1"));
    Node& b = root->add_child(std::make_unique<Node>(NodeKind::panel, "B"));
    b.add_child(std::make_unique<Node>(NodeKind::input, "B1"));
    return root;
}

TEST(NodeWalk, VisitsParentsBeforeChildrenAndObeysTheVisitor)
{
    struct Case {
        const char* name;
        const char* at; // the node the visitor answers `answer` for; every other goes on into its children
        Visit answer;
        std::vector<std::string> seen;
    };
    for (const Case& c : {
             // No node has an empty name, so the visitor answers children everywhere. Below,
             // skip_children at A loses only A1 and the walk goes on to B, while stop at A1 ends
             // the whole walk, so B is not seen either.
             Case { "every node", "", Visit::children, { "Root", "A", "A1", "B", "B1" } },
             Case { "children passed over", "A", Visit::skip_children, { "Root", "A", "B", "B1" } },
             Case { "ended at a leaf", "A1", Visit::stop, { "Root", "A", "A1" } },
             Case { "ended at the root", "Root", Visit::stop, { "Root" } },
         }) {
        auto root = small_tree();
        std::vector<std::string> seen;
        root->for_each([&](Node& node) {
            seen.push_back(node.name());
            return node.name() == c.at ? c.answer : Visit::children;
        });
        EXPECT_THAT(seen, ElementsAreArray(c.seen)) << c.name;
    }
    // A visitor that returns nothing sees every node, through a const tree too.
    auto root = small_tree();
    // The const reference makes the call below use for_each as a const tree offers it.
    const Node& tree = *root;
    std::vector<std::string> seen;
    tree.for_each([&](const Node& node) { seen.push_back(node.name()); });
    EXPECT_THAT(seen, ElementsAre("Root", "A", "A1", "B", "B1"));
}

// Root { List { #0 .. #n-1 } }, the rows named R0 .. Rn-1.
std::unique_ptr<Node> list_of(std::size_t rows)
{
    auto root = std::make_unique<Node>(NodeKind::panel, "Root");
    Node& list = root->add_child(std::make_unique<Node>(NodeKind::list, "List"));
    for (std::size_t k = 0; k < rows; ++k)
        list.add_child(std::make_unique<Node>(NodeKind::panel, "R" + std::to_string(k)));
    return root;
}

// Each row's name and path in the order the list holds them.
std::vector<std::string> rows_of(const Node& list)
{
    std::vector<std::string> rows;
    for (auto& row : list.children())
        rows.push_back(row->name() + " " + row->path());
    return rows;
}

TEST(NodeChildren, KeepTheirPlaceThroughRemovalsAndLaterAdditions)
{
    struct Case {
        const char* name;
        std::vector<std::size_t> removed; // places at the time of each removal
        std::vector<std::string> rows;    // after the removals and one row added
    };
    for (const Case& c :
        {
            Case { "the last", { 3 }, { "R0 Root/List/#0", "R1 Root/List/#1", "R2 Root/List/#2", "New Root/List/#3" } },
            Case {
                "the first", { 0 }, { "R1 Root/List/#0", "R2 Root/List/#1", "R3 Root/List/#2", "New Root/List/#3" } },
            Case { "two in the middle", { 1, 1 }, { "R0 Root/List/#0", "R3 Root/List/#1", "New Root/List/#2" } },
            Case { "every one", { 3, 0, 1, 0 }, { "New Root/List/#0" } },
        }) {
        auto root = list_of(4);
        Node& list = *root->find("List");
        for (std::size_t place : c.removed) {
            std::unique_ptr<Node> removed = list.remove_child(*list.children().at(place));
            ASSERT_TRUE(removed) << c.name;
            EXPECT_EQ(removed->parent(), nullptr) << c.name;
            EXPECT_EQ(removed->path(), removed->name()) << c.name << ": a removed row is a root of its own";
        }
        list.add_child(std::make_unique<Node>(NodeKind::panel, "New"));
        EXPECT_THAT(rows_of(list), ElementsAreArray(c.rows)) << c.name;
        for (std::size_t k = 0; k < list.children().size(); ++k)
            EXPECT_EQ(list.children()[k]->index(), k) << c.name;
    }

    // A node of another parent is not taken out, and emptying a list at once numbers its next row from 0.
    auto root = list_of(3);
    Node& list = *root->find("List");
    EXPECT_EQ(list.remove_child(*root->find("List")), nullptr);
    EXPECT_EQ(list.children().size(), 3u);
    std::vector<std::unique_ptr<Node>> removed = list.remove_children();
    ASSERT_EQ(removed.size(), 3u);
    EXPECT_EQ(removed.front()->name(), "R2") << "last first";
    EXPECT_EQ(removed.front()->parent(), nullptr);
    EXPECT_TRUE(list.children().empty());
    list.add_child(std::make_unique<Node>(NodeKind::panel, "New"));
    EXPECT_THAT(rows_of(list), ElementsAre("New Root/List/#0"));
}

// A row's path, the removal of the last row and the emptying of a list touch no child entry but the row's own,
// so a dump or a rebuild of n rows costs n and not n x n.
TEST(NodeChildren, PathsAndRemovalsFromTheBackStepOverNoSibling)
{
    constexpr std::size_t rows = 2000;
    auto root = list_of(rows);
    Node& list = *root->find("List");

    std::uint64_t before = Node::child_steps();
    for (auto& row : list.children())
        ASSERT_EQ(row->path(), "Root/List/#" + std::to_string(row->index()));
    EXPECT_EQ(Node::child_steps() - before, 0u) << "reading every path";

    before = Node::child_steps();
    while (!list.children().empty())
        list.remove_child(*list.children().back());
    EXPECT_EQ(Node::child_steps() - before, rows) << "removing every row from the back";

    root = list_of(rows);
    before = Node::child_steps();
    root->find("List")->remove_children();
    EXPECT_EQ(Node::child_steps() - before, rows) << "emptying the list at once";
}

TEST(NodeHandlers, RunWhileTheirSubscriptionIsHeld)
{
    Node input(NodeKind::input, "Entry");
    std::vector<std::string> heard;
    // Held in an optional so that the moved-from subscription can be destroyed at a chosen moment.
    std::optional<Subscription> held
        = input.on_text_changed.add([&](const std::string& text) { heard.push_back(text); });
    input.set_text("1");
    Subscription moved = std::move(*held);
    // Destroying the moved-from object must not take the handler out, so "12" is still heard.
    // After moved.reset() it is out, and "123" is not.
    held.reset();
    input.set_text("12");
    moved.reset();
    input.set_text("123");
    EXPECT_THAT(heard, ElementsAre("1", "12")) << "a moved subscription still holds its handler; a reset one does not";
}

TEST(NodeHandlers, AHandlerChangingTheListCountsFromTheNextRun)
{
    Node toggle(NodeKind::toggle, "Sound");
    std::vector<std::string> heard;
    // Both live outside the handler, so the subscription made during its run is not dropped when
    // it returns. They are declared after toggle and so go before it.
    Subscription added;
    Subscription once;
    once = toggle.on_toggle_changed.add([&](bool) {
        heard.push_back("once");
        // Removes the handler that is running at this moment, so the list must cope with being
        // changed in the middle of a run.
        once.reset();
        added = toggle.on_toggle_changed.add([&](bool) { heard.push_back("added"); });
    });
    // This first run hears only "once", although "added" joined the list during it. The second run
    // hears only "added", because "once" has left.
    toggle.set_on(true);
    toggle.set_on(false);
    EXPECT_THAT(heard, ElementsAre("once", "added"));
}

TEST(NodeHandlers, ASubscriptionOutlivingItsNodeHoldsNothing)
{
    Subscription outliving;
    {
        Node input(NodeKind::input, "Entry");
        outliving = input.on_text_changed.add([](const std::string&) {});
    }
    outliving.reset(); // the node's list is gone: nothing to take the handler out of
    // Nothing to compare: the test passes if the reset above returns normally.
    SUCCEED();
}

}
