// Market row countdowns.
#include "markets/MarketCountdown.h"

#include <cstdio>

namespace markets {

namespace {

// Shows on a market row how long bets are still taken and which draw comes next. show_countdown
// gets the next cutoff for the given time, writes it into the row's label and colours the two draw
// buttons to match. It keeps no state, so the text advances only when it is called again with a
// later time.
constexpr platform::Color secondary_text { 0x9C / 255.0f, 0xA3 / 255.0f, 0xAF / 255.0f, 1 };
constexpr platform::Color warning_text { 0xF5 / 255.0f, 0x9E / 255.0f, 0x0B / 255.0f, 1 };
constexpr std::chrono::minutes warning_span { 10 };

struct ButtonLook {
    platform::Color background;
    platform::Color text;
};
constexpr ButtonLook next_draw { { 0x7C / 255.0f, 0x3A / 255.0f, 0xED / 255.0f, 1 }, { 1, 1, 1, 1 } };
constexpr ButtonLook later_draw { { 0x1C / 255.0f, 0x24 / 255.0f, 0x40 / 255.0f, 1 },
    { 0xF3 / 255.0f, 0xF4 / 255.0f, 0xF6 / 255.0f, 1 } };
constexpr ButtonLook spent_draw { { 0x1A / 255.0f, 0x21 / 255.0f, 0x38 / 255.0f, 1 },
    { 0x4B / 255.0f, 0x55 / 255.0f, 0x63 / 255.0f, 1 } };

// The first button of the row bound to that draw control.
platform::Node* draw_button(platform::Node& row, std::string_view operation)
{
    platform::Node* found = nullptr;
    // Matches a button by its bound operation, not by its name or text, and stops at the first
    // hit. The result is null if the row has none, which dress accepts.
    row.for_each([&](platform::Node& node) {
        for (const platform::OpBinding& binding : node.operations) {
            if (node.kind() == platform::NodeKind::button && binding.controller == "GetMarketId"
                && binding.operation == operation) {
                found = &node;
                return platform::Visit::stop;
            }
        }
        return platform::Visit::children;
    });
    return found;
}

void dress(platform::Node* button, const ButtonLook& look)
{
    if (!button)
        return;
    button->style.background = look.background;
    for (auto& child : button->children()) {
        if (child->kind() == platform::NodeKind::label || child->kind() == platform::NodeKind::label_plain)
            child->color = look.text;
    }
}

}

std::string countdown_text(const Cutoff& cutoff)
{
    const long long total = cutoff.left.count();
    char clock[32];
    // Hours are not padded, minutes and seconds are: 3725 seconds give "1:02:05".
    std::snprintf(clock, sizeof clock, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    return std::string(cutoff.draw == Cutoff::Draw::open ? "Open" : "Close") + " closes in " + clock;
}

bool show_countdown(platform::Node& row, const Marketdata& market, platform::LocalTime now)
{
    const std::optional<Cutoff> cutoff = next_cutoff(market.opentime, market.closetime, now);
    if (platform::Node* label = row.find("MarketCountdown")) {
        label->set_text(cutoff ? countdown_text(*cutoff) : "");
        // Exactly ten minutes left already counts as a warning. The cutoff is tested first, so an
        // empty one is not read.
        label->color = cutoff && cutoff->left <= warning_span ? warning_text : secondary_text;
    }
    platform::Node* open = draw_button(row, "OpenMaketOpen");
    platform::Node* close = draw_button(row, "OpenMaketClose");
    if (!cutoff) {
        dress(open, spent_draw);
        dress(close, spent_draw);
    } else if (cutoff->draw == Cutoff::Draw::open) {
        dress(open, next_draw);
        dress(close, later_draw);
    } else {
        // Once the open draw is past, its button looks spent and the close button takes over the
        // highlight.
        dress(open, spent_draw);
        dress(close, next_draw);
    }
    // False tells the caller that neither draw is left to count down to.
    return cutoff.has_value();
}

}
