// The simple rich text of labels: <b>bold</b>, <size=22px>size</size> (or <size=22>) and <color=#FBBF24>colour</color>
// (a hex colour or a colour name), nested freely. A tag that is not one of these, or is not closed by '>', is
// shown as text; a closing tag with nothing open is dropped.
#pragma once

#include "platform/sys/Color.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gui {

enum class Weight { regular, bold };

struct TextRun {
    std::string text;
    bool bold = false;
    float size = 15;                      // layout units
    std::optional<platform::Color> color; // none: the label's colour
    bool operator==(const TextRun&) const = default;
};

// Splits a label's text into runs of one look each; adjacent runs never share a look.
std::vector<TextRun> parse_rich_text(std::string_view text, float base_size, Weight base_weight);

}
