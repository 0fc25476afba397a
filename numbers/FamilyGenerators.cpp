// The family rules of digit entry: Pana Family and Jodi Family, built from digits and their partners.
#include "numbers/Generators.h"
#include "numbers/WholeNumber.h"

#include "platform/log/Log.h"

#include <algorithm>
#include <array>
#include <set>

namespace numbers {
namespace {

// Partners are the pairs 0-5, 1-6, 2-7, 3-8, 4-9.
int partner(int digit)
{
    // Applying it twice gives the digit back: 3 gives 8 and 8 gives 3. It expects a digit from 0
    // to 9.
    return digit < 5 ? digit + 5 : digit - 5;
}

std::string digits_text(std::initializer_list<int> digits)
{
    std::string text;
    for (int digit : digits)
        text += std::to_string(digit);
    return text;
}

bool holds(const std::string& text, int digit)
{
    return text.find(static_cast<char>('0' + digit)) != std::string::npos;
}

// Every entry of the three pana tables as they stand, so a pana missing from them never enters a family.
std::set<std::int32_t> pana_set(const PanaTables& tables)
{
    std::set<std::int32_t> set;
    for (std::span<const std::int32_t> table : { tables.singlepanna, tables.doublepanna, tables.triple })
        set.insert(table.begin(), table.end());
    return set;
}

}

std::vector<std::string> pana_family(std::string_view value, const PanaTables& tables)
{
    const std::optional<std::int32_t> read = read_whole_number<std::int32_t>(value);
    if (!read || *read < 0 || *read > 999)
        return {};
    // Missing leading digits count as zeros, so 7 is taken as 0, 0, 7.
    const int N = *read;
    const int a = N / 100;
    const int b = (N / 10) % 10;
    const int c = N % 10;

    // N is below 500 exactly when its first digit is below 5, so this equals partner(a): 123 gives
    // 6 and 512 gives 0.
    const int A = N < 500 ? a + 5 : a - 5;
    const int B = partner(b);
    const int C = partner(c);

    // The kind picks the filter further down. The second test overwrites the first, so an entry
    // that meets both is kind 2. An entry such as 121, where only the outer digits match, stays
    // kind 0 with same set.
    int kind = 0;
    bool same = false;
    if (a == b || a == B) {
        platform::log::diagnostic("Same digits found 1.");
        kind = 1;
        same = true;
    }
    if (b == c || b == C) {
        platform::log::diagnostic("Same digits found 2.");
        kind = 2;
        same = true;
    }
    if (c == B || c == A || b == A || a == c || a == C) {
        platform::log::diagnostic("Same digits found.");
        same = true;
    }

    const std::set<std::int32_t> panas = pana_set(tables);
    // For 123 these are 1, 2, 3, 6, 7, 8, all different. For 122 they are 1, 2, 2, 6, 7, 7, so the
    // loops make some texts more than once; generate_records removes the repeats at the end.
    const std::array<int, 6> digits { a, b, c, A, B, C };
    std::vector<std::string> candidates;
    for (int x : digits) {
        for (int y : digits) {
            for (int z : digits) {
                if (!same && (x == y || y == z || x == z))
                    continue;
                std::string text = digits_text({ x, y, z });
                // The tables hold numbers, so 012 is looked up as 12, while the candidate keeps
                // its three characters.
                if (panas.contains(std::stoi(text)))
                    candidates.push_back(std::move(text));
            }
        }
    }

    std::vector<std::string> result;
    for (std::string& text : candidates) {
        const bool first_repeats = text[0] == text[1] || text[0] == text[2];
        bool drop = false;
        if (!same) {
            // With distinct digits a pana may not hold a typed digit together with its own
            // partner: for 123, 178 stays and 167 goes because it has both 1 and 6.
            drop = (holds(text, a) && holds(text, A)) || (holds(text, b) && holds(text, B))
                || (holds(text, c) && holds(text, C));
        } else if (kind == 2) {
            // For 122, 112 goes because its first digit comes again, and 167 because it holds 1
            // and its partner 6; 127 passes if the tables have it.
            drop = first_repeats || (holds(text, a) && holds(text, A));
        } else if (kind == 1) {
            // Only the last two digits are tested for the pair here: for 112, 126 passes and 216
            // is dropped.
            const std::string tail = text.substr(1);
            drop = (holds(tail, a) && holds(tail, A)) || first_repeats;
        } else {
            drop = first_repeats;
        }
        if (!drop)
            result.push_back(std::move(text));
    }
    return result;
}

std::vector<std::string> jodi_family(std::string_view value)
{
    const std::optional<std::int32_t> read = read_whole_number<std::int32_t>(value);
    if (!read || *read < 0 || *read > 99)
        return {};
    const int N = *read;
    const int t = N / 10;
    const int u = N % 10;

    const int U = partner(u);
    // Both branches give the partner of the tens digit: 12 gives 6 and 72 gives 2.
    const int T = N < 50 ? t + 5 : (t + 5) % 10;

    platform::log::diagnostic(
        "x " + std::to_string(t) + " x " + std::to_string(u) + " x " + std::to_string(T) + " x " + std::to_string(U));

    // True for a double such as 11 and for a partner pair such as 16; both end up with the same
    // family 11, 66, 16, 61.
    const bool Q = t == T || t == u || t == U;

    std::vector<std::string> list;
    if (!Q) {
        for (int x : { t, u })
            for (int y : { t, u })
                if (x != y)
                    list.push_back(digits_text({ x, y }));
    } else {
        for (int x : { t, u }) {
            list.push_back(digits_text({ x, x }));
            list.push_back(digits_text({ x, x }));
        }
        for (int x : { T, U }) {
            list.push_back(digits_text({ x, x }));
            list.push_back(digits_text({ x, x }));
        }
    }
    for (int x : { t, u }) {
        for (int y : { T, U }) {
            list.push_back(digits_text({ x, y }));
            list.push_back(digits_text({ y, x }));
        }
    }
    if (!Q) {
        for (int x : { T, U })
            for (int y : { T, U })
                if (x != y)
                    list.push_back(digits_text({ x, y }));
    }

    // Repeats are dropped by search instead of sorting, which keeps the order in which the texts
    // were first made.
    std::vector<std::string> once;
    for (std::string& text : list)
        if (std::find(once.begin(), once.end(), text) == once.end())
            once.push_back(std::move(text));

    if (Q)
        return once;
    // For 12 the list holds twelve texts, and removing the partner pairs 16, 61, 27 and 72 leaves
    // 12, 21, 17, 71, 26, 62, 67, 76. The early return above keeps such pairs when Q holds, as
    // they belong to that family.
    std::vector<std::string> result;
    for (std::string& text : once)
        if (text[1] - '0' != partner(text[0] - '0'))
            result.push_back(std::move(text));
    return result;
}

}
