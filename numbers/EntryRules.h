// The rules of digit entry that need no screen: checks while typing, the digit-count check, building the bet
// list at generation, and the texts of its rows.
#pragma once

#include "numbers/Generators.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace numbers {

// The error flags of `GetNumber`; both false when the controller is created and after `OpenPannaReset`.
struct EntryFlags {
    bool errorInp1 = false; // an error stands for the open value
    bool errorInp2 = false; // an error stands for the digit value
};

// What the markers and the button look like after a check.
struct EntryMarks {
    bool ErrorInput1 = false; // shown
    bool ErrorInput2 = false; // shown
    bool myButton = true;     // usable

    bool operator==(const EntryMarks&) const = default;
};

// The check of `GetNumber::OnInputChanged` on the digit field. Nothing when `newValue` is empty (markers,
// flags and button stay as they are). A text that does not read as a whole number leaves the close-pana
// flag of game type 18 as it is and counts as a wrong close ank for game type 16.
std::optional<EntryMarks> check_digit_field(
    std::int32_t ANkNUmber, std::string_view newValue, EntryFlags& flags, std::span<const std::int32_t> singlepanna);

// The check of `GetNumber::OnInputChanged1` on the open field. A text that does not read as a whole number
// leaves the open-pana flag as it is.
EntryMarks check_open_field(
    std::int32_t ANkNUmber, std::string_view newValue, EntryFlags& flags, std::span<const std::int32_t> singlepanna);

// `GetNumber::vlaueChect`: whether `value` characters in the digit field suit game type `ANkNUmber`; logs the
// refusal.
bool vlaueChect(std::int32_t ANkNUmber, std::int32_t value);

// What `GetNumber::GenerateRecords` reads from digit entry.
struct DigitEntry {
    std::int32_t ANkNUmber = 0;
    std::string_view inputFieldPoint; // the points field
    std::string_view inputField;      // the digit field
    std::string_view StartSamInput;   // the open field of the sangam game types
    std::int32_t ToggelOn = 1;        // the toggle choice, 1 or 2
};

// The marker a generation stops with.
enum class Marker { none, ErrorInput1, ErrorInput2, ErrorInput3 };

// The outcome of a generation attempt.
struct Generation {
    std::int32_t pointBet = 0;               // written by every attempt
    Marker marker = Marker::none;            // the marker to show; none when the list was built
    bool ActivePanel_hidden = false;         // the digit-count check passed, so `ActivePanel` is hidden
    std::vector<std::string> FinalBettArray; // the new bet list; only meaningful when marker is none
};

// Steps 2 to 11 of `GetNumber::GenerateRecords`: reads the points, checks the entry, runs FinalValueGenerate or
// CroseNumbers, and sorts the list with each number once. Points below 0 count as points that do not read,
// so no bet with a negative amount is ever built.
Generation generate_records(const DigitEntry& entry, const PanaTables& tables);

// Ascending text order, each number once: the order of `FinalBettArray`.
std::vector<std::string> sorted_once(std::vector<std::string> numbers);

// Label 0 of a row of `GetNumber::ShowRecords`: 1234 reads 123-4 and 123456 reads 123-456 for game types 16 and
// 18, 4123 reads 4-123 for 17, any other game type shows the number as it is.
std::string row_number_text(std::int32_t ANkNUmber, std::string_view number);

}
