// Rich-text tags into runs.
#include "draw/RichText.h"

#include "platform/sys/NumberText.h"

namespace gui {

namespace {

// Splits tagged label text into runs by scanning for '<' and offering what stands before the next
// '>' to apply_tag. An accepted tag changes the current Look, and the text gathered before it goes
// through append under the look it had. Sizes and colours are stacks, so a closing tag brings back
// the enclosing value, or the label's own when the stack is empty.
std::optional<float> parse_size(std::string_view value)
{
    // "22px" becomes "22"; a bare "px" is left whole.
    if (value.size() > 2 && value.substr(value.size() - 2) == "px")
        value.remove_suffix(2);
    std::optional<float> size = platform::parse_float(value);
    // Sizes outside 0 (excluded) to 400 (included) are refused, which leaves the tag visible as
    // text.
    if (!size || *size <= 0 || *size > 400)
        return std::nullopt;
    return size;
}

struct Look {
    // A depth, not a flag: in <b><b>x</b>y</b> the y is still bold.
    int bold = 0;
    std::vector<float> sizes;
    std::vector<platform::Color> colors;
};

}

std::vector<TextRun> parse_rich_text(std::string_view text, float base_size, Weight base_weight)
{
    std::vector<TextRun> runs;
    Look look;
    auto append = [&](std::string_view piece) {
        if (piece.empty())
            return;
        TextRun run;
        run.bold = base_weight == Weight::bold || look.bold > 0;
        run.size = look.sizes.empty() ? base_size : look.sizes.back();
        if (!look.colors.empty())
            run.color = look.colors.back();
        // Keeps neighbouring runs distinct: "a<b></b>b" gives one run "ab", as the empty piece
        // between the tags adds nothing.
        if (!runs.empty() && runs.back().bold == run.bold && runs.back().size == run.size
            && runs.back().color == run.color)
            runs.back().text += piece;
        else {
            run.text = std::string(piece);
            runs.push_back(std::move(run));
        }
    };
    // A recognised tag changes the look and is consumed; anything else stays text.
    auto apply_tag = [&](std::string_view tag) {
        if (tag == "b") {
            ++look.bold;
            return true;
        }
        if (tag == "/b") {
            if (look.bold > 0)
                --look.bold;
            return true;
        }
        if (tag == "/size") {
            if (!look.sizes.empty())
                look.sizes.pop_back();
            return true;
        }
        if (tag == "/color") {
            if (!look.colors.empty())
                look.colors.pop_back();
            return true;
        }
        if (tag.starts_with("size=")) {
            auto size = parse_size(tag.substr(5));
            if (size)
                look.sizes.push_back(*size);
            return size.has_value();
        }
        if (tag.starts_with("color=")) {
            std::string_view value = tag.substr(6);
            // The length check keeps a lone quote from counting as both the opening and the
            // closing one.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            auto color = platform::parse_html_color(value);
            if (color)
                look.colors.push_back(*color);
            return color.has_value();
        }
        return false;
    };

    std::size_t plain_start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        auto close = text.find('>', i);
        // With no '>' ahead, no later tag can close either, so the rest is left to the final
        // append.
        if (close == std::string_view::npos)
            break;
        std::string_view before = text.substr(plain_start, i - plain_start);
        std::string_view tag = text.substr(i + 1, close - i - 1);
        // apply_tag must run before the text is appended, since only its result tells whether the
        // text ends here; the copy keeps the earlier look for that.
        Look saved = look;
        if (apply_tag(tag)) {
            // The text before the tag keeps the look it had.
            std::swap(saved, look);
            append(before);
            std::swap(saved, look);
            plain_start = close + 1;
            i = close + 1;
        } else {
            // Steps over the '<' alone, so a tag inside the refused stretch is still found: in
            // "<<b>x" the first try sees "<b" and fails, the second sees "b", and the first '<'
            // stays text.
            ++i;
        }
    }
    append(text.substr(plain_start));
    return runs;
}

}
