// The node tree on its own: walking it, and change handlers held by subscriptions.
#include "platform/ui/Node.h"

#include <gmock/gmock.h>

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
