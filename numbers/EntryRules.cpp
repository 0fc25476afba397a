// The rules of digit entry that need no screen: checks while typing, the digit-count check, the bet list.
#include "numbers/EntryRules.h"

#include "numbers/WholeNumber.h"

#include "platform/log/Log.h"

#include <algorithm>

namespace numbers {
namespace {

// The field's text read as a whole number and written back, which drops leading zeros (012 gives 12).
std::optional<std::string> trimmed(std::string_view text)
{
    // Callers take the size of the result as the digit count, so 012 counts as two digits and 007
    // as one.
    const std::optional<std::int64_t> number = read_whole_number<std::int64_t>(text);
    if (!number)
        return std::nullopt;
    return std::to_string(*number);
}

bool in_single_pana_table(const std::string& trimmed_value, std::span<const std::int32_t> singlepanna)
{
    // The text comes from std::to_string of a 64-bit number, so std::stoll can neither fail nor
    // overflow. Comparing in 64 bits keeps a long entry from wrapping onto a table value.
    const std::int64_t number = std::stoll(trimmed_value);
    return std::find(singlepanna.begin(), singlepanna.end(), number) != singlepanna.end();
}

// The number of characters of a text as typed: a byte that continues a UTF-8 sequence starts no character.
std::size_t character_count(std::string_view text)
{
    // The sign ₹ takes three bytes, E2 82 B9; only the first is not of the form 10xxxxxx, so it
    // counts as one character.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// EntryMarks starts with the button usable, so a check leaves it usable only if it shows no
// marker.
void show_error(bool& marker, EntryMarks& marks)
{
    marker = true;
    marks.myButton = false;
}

}

std::optional<EntryMarks> check_digit_field(
    std::int32_t ANkNUmber, std::string_view newValue, EntryFlags& flags, std::span<const std::int32_t> singlepanna)
{
    if (newValue.empty())
        return std::nullopt;
    EntryMarks marks;
    const std::optional<std::string> value = trimmed(newValue);
    // The flags outlive the call while the marks are made afresh. With fewer than three digits
    // after trimming there is no lookup, and the flag keeps the result of the last one.
    if (ANkNUmber == 18 && value && value->size() >= 3)
        flags.errorInp2 = !in_single_pana_table(*value, singlepanna);
    // Game type 16 is judged anew at each non-empty change. 05 trims to 5 and passes here, but
    // generate_records counts the characters as typed and refuses it.
    if (ANkNUmber == 16) {
        if (value && value->size() == 1) {
            flags.errorInp2 = false;
        } else {
            flags.errorInp2 = true;
            show_error(marks.ErrorInput2, marks);
        }
    } else if (flags.errorInp2) {
        show_error(marks.ErrorInput2, marks);
    }
    // The other field's standing error is shown too, so a correct digit value alone does not free
    // the button.
    if (flags.errorInp1)
        show_error(marks.ErrorInput1, marks);
    return marks;
}

EntryMarks check_open_field(
    std::int32_t ANkNUmber, std::string_view newValue, EntryFlags& flags, std::span<const std::int32_t> singlepanna)
{
    EntryMarks marks;
    // An empty open field hides both markers and frees the button but leaves the flags alone, so
    // an error still flagged shows again at the next check that gets past its empty test.
    if (newValue.empty())
        return marks;
    const std::optional<std::string> value = trimmed(newValue);
    if ((ANkNUmber == 16 || ANkNUmber == 18) && value && value->size() >= 3)
        flags.errorInp1 = !in_single_pana_table(*value, singlepanna);
    if (flags.errorInp2)
        show_error(marks.ErrorInput2, marks);
    if (flags.errorInp1)
        show_error(marks.ErrorInput1, marks);
    return marks;
}

bool vlaueChect(std::int32_t ANkNUmber, std::int32_t value)
{
    bool fits = false;
    switch (ANkNUmber) {
    case 7:
    case 8:
    case 16:
        fits = value == 1;
        break;
    case 9:
    case 12:
        fits = value == 2;
        break;
    case 6:
    case 17:
    case 18:
        fits = value == 3;
        break;
    case 10:
    case 11:
        fits = value >= 4 && value <= 11;
        break;
    // These two bet on the toggle choice, so the length of the digit field does not matter.
    case 14:
    case 15:
        fits = true;
        break;
    default:
        fits = false;
        break;
    }
    if (!fits)
        platform::log::info(
            "ManageBettingPanel.ANkNUmber" + std::to_string(ANkNUmber) + " value " + std::to_string(value));
    return fits;
}

Generation generate_records(const DigitEntry& entry, const PanaTables& tables)
{
    Generation outcome;

    // Points are read before the other checks, so pointBet is already set when a later one fails;
    // it stays 0 when the points themselves do not read. 0 points pass.
    const std::optional<std::int32_t> points = read_whole_number<std::int32_t>(entry.inputFieldPoint);
    if (!points || *points < 0) {
        outcome.marker = Marker::ErrorInput3;
        return outcome;
    }
    outcome.pointBet = *points;

    std::string digits(entry.inputField);
    std::string open;

    if (entry.ANkNUmber == 16) {
        open = entry.StartSamInput;
        if (character_count(open) != 3) {
            outcome.marker = Marker::ErrorInput1;
            return outcome;
        }
    } else if (entry.ANkNUmber == 17 || entry.ANkNUmber == 18) {
        open = entry.StartSamInput;
        if (character_count(open) != (entry.ANkNUmber == 17 ? 1U : 3U)) {
            outcome.marker = Marker::ErrorInput2;
            return outcome;
        }
    }

    const auto count = static_cast<std::int32_t>(character_count(digits));
    // The count above is of the typed field; the toggle choice replaces the text only afterwards.
    if (entry.ANkNUmber == 14 || entry.ANkNUmber == 15)
        digits = std::to_string(entry.ToggelOn);

    if (!vlaueChect(entry.ANkNUmber, count)) {
        outcome.marker = Marker::ErrorInput2;
        return outcome;
    }

    // Set before the list is built, so an attempt that ends with an empty list still reports the
    // panel as hidden.
    outcome.ActivePanel_hidden = true;

    std::vector<std::string> list;
    // The open value goes first: 123 and 4 join to 1234 for 16, 4 and 123 to 4123 for 17.
    // row_number_text later splits at the same place.
    if (entry.ANkNUmber >= 16 && entry.ANkNUmber <= 18) {
        list = FinalValueGenerate(open + digits);
        platform::log::info(open + digits + " value");
    } else {
        platform::log::info(digits + "22");
        list = CroseNumbers(entry.ANkNUmber, digits, tables);
    }

    if (list.empty()) {
        outcome.marker = Marker::ErrorInput2;
        return outcome;
    }

    outcome.FinalBettArray = sorted_once(std::move(list));
    return outcome;
}

std::vector<std::string> sorted_once(std::vector<std::string> numbers)
{
    // std::unique removes only neighbouring repeats, so the sort has to come first. The order is
    // that of text: 10 comes before 9.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

std::string row_number_text(std::int32_t ANkNUmber, std::string_view number)
{
    std::size_t head = 0;
    if (ANkNUmber == 16 || ANkNUmber == 18)
        head = 3;
    else if (ANkNUmber == 17)
        head = 1;
    if (head == 0)
        return std::string(number);
    // std::string_view::substr throws when the start lies past the end; the clamp makes a short 12
    // read 12- for game type 16.
    head = std::min(head, number.size());
    return std::string(number.substr(0, head)) + "-" + std::string(number.substr(head));
}

}
