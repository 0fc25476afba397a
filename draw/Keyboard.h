// A desktop's keys on the node tree: Tab and Shift+Tab move between the shown controls in layout order, Enter
// runs the focused button or toggle, or the main action of the panel being filled in.
#pragma once

#include "platform/ui/Node.h"

#include <functional>

namespace gui {

enum class TabDirection { forward, back };

// Whether a player could reach a control now: where it is drawn a tap lands on it, not on a sheet or popup over
// it. The renderer that drew the tree knows.
using Reachable = std::function<bool(const platform::Node&)>;

// Whether the keyboard's focus can rest on a node: an input, a usable button or a toggle.
bool takes_focus(const platform::Node& node);

// The shown, reachable control after (or before) the focused one in layout order, wrapping round; the first (or
// last) when none is focused. Null when there is none. focused is compared with the tree's nodes, never followed.
platform::Node* next_control(
    platform::Node& root, const platform::Node* focused, TabDirection direction, const Reachable& reachable);

// What Enter runs: the focused button or toggle itself; else a shown, reachable button marked "main" in the layout.
// From the focused input outwards to the screen's own panels, the smallest panel holding one gives its first
// interactable one after the input in layout order, else its first; none when all of them are unusable now. With
// nothing focused, the screen's first interactable one. Null when there is none.
platform::Node* main_action(platform::Node& root, const platform::Node* focused, const Reachable& reachable);

}
