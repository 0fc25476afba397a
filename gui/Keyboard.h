// A desktop's keys on the node tree: Tab and Shift+Tab move between the shown inputs in layout order, Enter runs
// the main action of the panel being filled in.
#pragma once

#include "platform/ui/Node.h"

namespace gui {

enum class TabDirection { forward, back };

// The shown input after (or before) the focused one in layout order, wrapping round; the first (or last) when
// none is focused. Null when no input is shown. focused is compared with the tree's nodes, never followed.
platform::Node* next_input(platform::Node& root, const platform::Node* focused, TabDirection direction);

// What Enter runs: a shown, interactable button marked "main" in the layout. From the focused input outwards to
// the screen's own panels, the smallest panel holding one gives it: the first after the input in layout order,
// else its first. With no input focused, the screen's first. Null when there is none.
platform::Node* main_action(platform::Node& root, const platform::Node* focused);

}
