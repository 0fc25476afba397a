// Texts and colours the history rows share.
#include "history/RowTexts.h"

#include "platform/log/Log.h"
#include "platform/ui/ScreenHost.h"

namespace history {

// Turns the codes in history records into what a row shows, and builds and clears the rows of a
// list container. The text functions keep no state and answer for every number, so an unlisted
// code still yields a text. A list clears its container with remove_rows, then calls add_row for a
// record and fills the labels it gets back.
StatusText passyafall_text(std::int32_t passyafall)
{
    switch (passyafall) {
    case 0:
        return { "Pending", { 1, 1, 0, 1 } };
    case 1:
        return { "Success", { 0, 1, 0, 1 } };
    case 3:
        return { "Reject", { 1, 0, 0, 1 } };
    default:
        return { "Unknown", { 128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1 } };
    }
}

std::string game_type_name(const std::vector<std::string>& names, std::int32_t n)
{
    // Testing n >= 1 first keeps the cast from turning a negative number into a huge size. With
    // ten names, 10 gives names[9], while 0 and 11 come back as "0" and "11".
    if (n >= 1 && static_cast<std::size_t>(n) <= names.size())
        return names[static_cast<std::size_t>(n - 1)];
    return std::to_string(n);
}

const char* draw_name(std::int32_t opneclose)
{
    return opneclose == 1 ? "Open" : "Close";
}

void warn_rows_left_out(std::string_view list, std::size_t records)
{
    platform::log::warning(std::string(list) + ": the page holds " + std::to_string(records) + " rows; only the first "
        + std::to_string(max_page_rows) + " are shown");
}

std::vector<platform::Node*> add_row(
    platform::ScreenHost& screen, platform::Node& container, const platform::Node& row_template, std::size_t needed)
{
    std::vector<platform::Node*> labels = screen.add_row(container, row_template).text_labels();
    if (labels.size() < needed) {
        platform::log::warning(
            "Row template \"" + row_template.name() + "\" has fewer than " + std::to_string(needed) + " text labels");
        // The empty result tells the caller to skip the record; any other result can be indexed up
        // to needed - 1 without a check.
        labels.clear();
    }
    return labels;
}

void remove_rows(platform::ScreenHost& screen, platform::Node& container)
{
    screen.remove_children(container);
}

}
