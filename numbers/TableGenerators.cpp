// The table and toggle rules of digit entry: SP, DP, Two Digit Pana, the motors, Digit Base Jodi and Odd Even.
#include "numbers/Generators.h"
#include "numbers/WholeNumber.h"

#include "platform/log/Log.h"

#include <algorithm>

namespace numbers {

// Keeps the entries, in table order, whose digit sum ends in the wanted digit: 128 adds to 11, so
// it is kept for "1". The comparison is between texts, so "01" matches nothing.
std::vector<std::string> panas_of_ank(std::string_view value, std::span<const std::int32_t> table)
{
    std::vector<std::string> result;
    for (std::int32_t entry : table) {
        const std::string text = std::to_string(entry);
        int sum = 0;
        for (char digit : text)
            sum += digit - '0';
        if (std::to_string(sum % 10) == value)
            result.push_back(text);
    }
    return result;
}

std::vector<std::string> two_digit_pana(std::string_view value, const PanaTables& tables)
{
    std::vector<std::string> result;
    for (std::int32_t entry : tables.singlepanna) {
        const std::string s = std::to_string(entry);
        // The outer pair below reads s[2], so an entry needs three digits.
        if (s.size() < 3)
            continue;
        // Digit order counts: 137 matches "13", "37" and "17" but not "31". One test joins the
        // three pairs, so an entry is added once even if several match.
        if (s.substr(0, 2) == value || s.substr(s.size() - 2) == value || std::string { s[0], s[2] } == value) {
            result.push_back(s);
            platform::log::info(s + " matched.");
        }
    }
    for (std::span<const std::int32_t> table : { tables.doublepanna, tables.triple }) {
        for (std::int32_t entry : table) {
            const std::string s = std::to_string(entry);
            // With one digit, size() - 2 would wrap around and substr would throw.
            if (s.size() < 2)
                continue;
            if (s.substr(0, 2) == value || s.substr(s.size() - 2) == value)
                result.push_back(s);
        }
    }
    return result;
}

// Each digit of an entry must occur somewhere in the value, but one occurrence serves repeats:
// "123" keeps 112 and 123, not 124. An empty value keeps nothing.
std::vector<std::string> motor_panas(std::string_view value, std::span<const std::int32_t> table)
{
    std::vector<std::string> result;
    for (std::int32_t entry : table) {
        const std::string text = std::to_string(entry);
        if (std::all_of(text.begin(), text.end(), [&](char c) { return value.find(c) != std::string_view::npos; }))
            result.push_back(text);
    }
    return result;
}

std::vector<std::string> digit_base_jodi(std::string_view value)
{
    const std::optional<std::int64_t> choice = read_whole_number<std::int64_t>(value);
    if (!choice) {
        platform::log::error("Invalid value for this operation.");
        return {};
    }
    // Any number other than 1, even 0 or a negative one, gives the second half.
    if (*choice == 1)
        return { "1", "2", "3", "4", "5" };
    return { "6", "7", "8", "9", "0" };
}

std::vector<std::string> odd_even(std::string_view value)
{
    const std::optional<std::int64_t> choice = read_whole_number<std::int64_t>(value);
    if (!choice) {
        platform::log::error("Invalid value for this operation.");
        return {};
    }
    std::vector<std::string> result;
    // Choice 1 keeps 1, 3, 5, 7, 9; any other number keeps 0, 2, 4, 6, 8.
    for (int i = 0; i <= 9; ++i)
        if ((*choice == 1) == (i % 2 == 1))
            result.push_back(std::to_string(i));
    return result;
}

}
