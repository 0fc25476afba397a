// Tests of digit entry's rules: checks while typing, the digit-count check, generation and row texts.
#include "numbers/EntryRules.h"

#include "TestTables.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using numbers::EntryFlags;
using numbers::EntryMarks;
using numbers::Marker;
using test_support::CapturedLine;
using test_support::CapturedLog;
using Level = platform::log::Level;
using Numbers = std::vector<std::string>;

// Runs the digit-entry rules on literal input, with no screen, and compares each outcome with a
// table. vlaueChect decides whether a digit count fits a game type, check_digit_field and
// check_open_field set error marks while text changes, and generate_records turns a finished entry
// into a bet list or an error marker. sorted_once and row_number_text then cover the order of that
// list and the text of its rows. The one state carried between calls is EntryFlags, which the
// caller owns and hands to each field check.
TEST(vlaueChect, DigitCountPerGameType)
{
    struct Case {
        std::int32_t ANkNUmber;
        std::int32_t count;
        bool fits;
    };
    // Accepted counts here are one digit for 7, 8 and 16, two for 9 and 12, three for 6, 17 and
    // 18, and four to eleven for 10 and 11. Types 14 and 15 pass with 0 and 42 because they take
    // no digits. Types 1 and 13, and the numbers 0 and 19 just outside the menu's range, are
    // refused.
    const Case cases[] = {
        { 7, 1, true },
        { 7, 2, false },
        { 8, 1, true },
        { 8, 0, false },
        { 16, 1, true },
        { 16, 3, false },
        { 9, 2, true },
        { 9, 3, false },
        { 12, 2, true },
        { 12, 1, false },
        { 6, 3, true },
        { 6, 2, false },
        { 17, 3, true },
        { 17, 1, false },
        { 18, 3, true },
        { 10, 3, false },
        { 10, 4, true },
        { 10, 11, true },
        { 10, 12, false },
        { 11, 4, true },
        { 11, 12, false },
        { 14, 0, true },
        { 15, 42, true },
        { 1, 1, false },
        { 13, 2, false },
        { 0, 0, false },
        { 19, 1, false },
    };
    for (const Case& c : cases) {
        CapturedLog capture;
        EXPECT_EQ(numbers::vlaueChect(c.ANkNUmber, c.count), c.fits) << c.ANkNUmber << " with " << c.count;
        // A refusal must write exactly this one info line, and a count that fits must write
        // nothing, so the whole list of captured lines is compared.
        const std::vector<CapturedLine> refusal { { Level::info,
            "ManageBettingPanel.ANkNUmber" + std::to_string(c.ANkNUmber) + " value " + std::to_string(c.count) } };
        EXPECT_EQ(capture.lines, c.fits ? std::vector<CapturedLine> {} : refusal);
    }
}

// Spells the line out in full, where the table above builds it from pieces, so the missing space
// between ANkNUmber and the game type is fixed as literal text.
TEST(vlaueChect, RefusalLineReadsAsOneWord)
{
    CapturedLog capture;
    numbers::vlaueChect(7, 2);
    EXPECT_EQ(capture.lines, (std::vector<CapturedLine> { { Level::info, "ManageBettingPanel.ANkNUmber7 value 2" } }));
}

enum class Field { digit, open };

// One text change in one of the two fields. The text is the field's whole new content, not the key
// pressed, so "11" after "112" stands for a deletion.
struct Typing {
    Field field;
    const char* text;
    std::optional<EntryMarks> marks; // nothing: the check left markers and button alone
};

// The values are, in order, the open field's error, the digit field's error and whether the button
// is usable. The button is usable only when neither error shows.
constexpr EntryMarks clear { false, false, true };
constexpr EntryMarks open_error { true, false, false };
constexpr EntryMarks digit_error { false, true, false };
constexpr EntryMarks both_errors { true, true, false };

// Typing runs through one controller's flags, so each scenario is a sequence of text changes.
TEST(EntryChecks, WhileTyping)
{
    struct Scenario {
        const char* name;
        std::int32_t ANkNUmber;
        std::vector<Typing> steps;
    };
    // In the first scenario "112" is no single pana and raises the open flag. Shortening to "11"
    // compares nothing, so the flag stays. Empty text shows clear marks yet keeps the flag, which
    // is why the following "1" shows the error again; only "123", a valid pana, drops it. In the
    // third, "450" drops the digit flag and leaves the open one standing. For type 16 the digit
    // field is judged by its length, so "-4" fails as two characters.
    const Scenario scenarios[] = {
        { "full sangam open pana flagged on its third digit and kept while shorter", 18,
            { { Field::open, "1", clear }, { Field::open, "11", clear }, { Field::open, "112", open_error },
                { Field::open, "11", open_error }, { Field::open, "", clear }, { Field::open, "1", open_error },
                { Field::open, "123", clear } } },
        { "full sangam open pana with a leading zero is not compared", 18, { { Field::open, "012", clear } } },
        { "full sangam close pana flagged, re-shown by the open field", 18,
            { { Field::digit, "456", clear }, { Field::digit, "455", digit_error }, { Field::open, "123", digit_error },
                { Field::open, "112", both_errors }, { Field::digit, "", std::nullopt },
                { Field::digit, "4", both_errors }, { Field::digit, "450", open_error } } },
        { "half sangam (a) close ank of more than one digit", 16,
            { { Field::digit, "45", digit_error }, { Field::digit, "4", clear },
                { Field::digit, "-4", digit_error } } },
        { "half sangam (a) open pana flag shows from the digit field", 16,
            { { Field::open, "112", open_error }, { Field::digit, "4", open_error }, { Field::open, "123", clear } } },
        { "half sangam (b) compares neither value", 17,
            { { Field::open, "4", clear }, { Field::digit, "112", clear }, { Field::open, "112", clear } } },
        { "other game types only re-show a standing flag", 7,
            { { Field::digit, "5", clear }, { Field::open, "112", clear } } },
    };
    const numbers::PanaTables tables = numbers_test::sorted_tables();
    for (const Scenario& s : scenarios) {
        // Fresh flags for each scenario, then the same flags through its steps. Creating them
        // inside the inner loop would lose the standing errors that the later steps expect.
        EntryFlags flags;
        for (std::size_t i = 0; i < s.steps.size(); ++i) {
            const Typing& step = s.steps[i];
            SCOPED_TRACE(std::string(s.name) + ", step " + std::to_string(i) + " \"" + step.text + "\"");
            // The digit check may return nothing, as it does for empty text, while the open check
            // returns marks each time. Its result is wrapped so that both branches have the same
            // type.
            const std::optional<EntryMarks> marks = step.field == Field::digit
                ? numbers::check_digit_field(s.ANkNUmber, step.text, flags, tables.singlepanna)
                : std::optional<EntryMarks>(
                    numbers::check_open_field(s.ANkNUmber, step.text, flags, tables.singlepanna));
            EXPECT_EQ(marks, step.marks);
        }
    }
}

// The single panas that stand where the table was corrected pass the check like any other.
TEST(EntryChecks, CorrectedPanasAreAccepted)
{
    // New flags for each pana keep an error raised by one from showing up in the result of the
    // next.
    for (const char* pana : { "380", "580", "590", "279" }) {
        EntryFlags flags;
        EXPECT_EQ(numbers::check_open_field(18, pana, flags, numbers_test::start_tables().singlepanna), clear) << pana;
    }
}

// ActivePanel_hidden tells how far an entry got: it stays false when the points or the digit count
// are refused, and is true once generation was reached, even if that found no numbers. Points are
// read first, so a bad value gives ErrorInput3 and a pointBet of 0, while later refusals keep the
// 10.
TEST(GenerateRecords, OutcomePerEntry)
{
    struct Case {
        const char* name;
        // The values are game type, points, digit field, open field and a choice that types 14 and
        // 15 use. The open value comes first in the result: type 16 with digit "4" and open "123"
        // gives "1234", and type 17 with "123" and "4" gives "4123".
        numbers::DigitEntry entry;
        Marker marker;
        std::int32_t pointBet;
        bool ActivePanel_hidden;
        Numbers FinalBettArray;
    };
    // 2147483648 is one more than a signed 32-bit integer holds. Zero points are accepted, and
    // digit 0 yields the single panas whose digit sum ends in 0, such as 127 (10) and 389 (20).
    // "4-6" and the Devanagari digit have the right character count but yield no numbers, so they
    // fail after the panel is hidden. The eleven digits 12345678912 repeat 1 and 2, yet each of
    // the 84 rising triples of 1 to 9 appears once.
    const Case cases[] = {
        { "full sangam", { 18, "10", "456", "123", 1 }, Marker::none, 10, true, { "123456" } },
        { "half sangam (a)", { 16, "10", "4", "123", 1 }, Marker::none, 10, true, { "1234" } },
        { "half sangam (b)", { 17, "10", "123", "4", 1 }, Marker::none, 10, true, { "4123" } },
        { "points abc", { 7, "abc", "5", "", 1 }, Marker::ErrorInput3, 0, false, {} },
        { "points empty", { 7, "", "5", "", 1 }, Marker::ErrorInput3, 0, false, {} },
        { "points beyond 32 bits", { 7, "2147483648", "5", "", 1 }, Marker::ErrorInput3, 0, false, {} },
        { "negative points", { 7, "-5", "5", "", 1 }, Marker::ErrorInput3, 0, false, {} },
        { "zero points still build the list", { 7, "0", "0", "", 1 }, Marker::none, 0, true,
            { "127", "136", "145", "190", "235", "280", "370", "389", "460", "479", "569", "578" } },
        { "half sangam (a) open pana short", { 16, "10", "4", "12", 1 }, Marker::ErrorInput1, 10, false, {} },
        { "half sangam (b) open ank long", { 17, "10", "123", "45", 1 }, Marker::ErrorInput2, 10, false, {} },
        { "full sangam open pana long", { 18, "10", "456", "1234", 1 }, Marker::ErrorInput2, 10, false, {} },
        { "sangam value not all digits", { 18, "10", "4-6", "123", 1 }, Marker::ErrorInput2, 10, true, {} },
        { "sp with two digits", { 7, "10", "12", "", 1 }, Marker::ErrorInput2, 10, false, {} },
        { "a character of several bytes counts as one", { 7, "10", "५", "", 1 }, Marker::ErrorInput2, 10, true, {} },
        { "sp motor of eleven digits", { 10, "10", "12345678912", "", 1 }, Marker::none, 10, true,
            { "123", "124", "125", "126", "127", "128", "129", "134", "135", "136", "137", "138", "139", "145", "146",
                "147", "148", "149", "156", "157", "158", "159", "167", "168", "169", "178", "179", "189", "234", "235",
                "236", "237", "238", "239", "245", "246", "247", "248", "249", "256", "257", "258", "259", "267", "268",
                "269", "278", "279", "289", "345", "346", "347", "348", "349", "356", "357", "358", "359", "367", "368",
                "369", "378", "379", "389", "456", "457", "458", "459", "467", "468", "469", "478", "479", "489", "567",
                "568", "569", "578", "579", "589", "678", "679", "689", "789" } },
        { "sp motor of twelve digits", { 10, "10", "123456789012", "", 1 }, Marker::ErrorInput2, 10, false, {} },
        { "sp motor of three digits", { 10, "10", "123", "", 1 }, Marker::ErrorInput2, 10, false, {} },
        { "odd even ignores an empty digit field", { 15, "10", "", "", 2 }, Marker::none, 10, true,
            { "0", "2", "4", "6", "8" } },
        { "digit base jodi ignores the digit field", { 14, "10", "999", "", 1 }, Marker::none, 10, true,
            { "1", "2", "3", "4", "5" } },
        { "pana family without numbers", { 6, "10", "111", "", 1 }, Marker::ErrorInput2, 10, true, {} },
        { "game type without digit entry", { 13, "10", "12", "", 1 }, Marker::ErrorInput2, 10, false, {} },
    };
    for (const Case& c : cases) {
        CapturedLog capture;
        const numbers::Generation outcome = numbers::generate_records(c.entry, numbers_test::start_tables());
        EXPECT_EQ(outcome.marker, c.marker) << c.name;
        EXPECT_EQ(outcome.pointBet, c.pointBet) << c.name;
        EXPECT_EQ(outcome.ActivePanel_hidden, c.ActivePanel_hidden) << c.name;
        // The list is compared only on success; the empty lists in the refused cases are
        // placeholders and check nothing.
        if (c.marker == Marker::none) {
            EXPECT_EQ(outcome.FinalBettArray, c.FinalBettArray) << c.name;
        }
    }
}

// Only the first line of each run is fixed, so later log lines may change without breaking this
// test. Types 17 and 18 log the joined number, open value first.
TEST(GenerateRecords, LogsWhatItGeneratesFrom)
{
    struct Case {
        numbers::DigitEntry entry;
        const char* line;
    };
    const Case cases[] = {
        { { 18, "10", "456", "123", 1 }, "123456 value" },
        { { 17, "10", "123", "4", 1 }, "4123 value" },
        { { 7, "10", "5", "", 1 }, "522" },
        { { 15, "10", "", "", 2 }, "222" },
    };
    for (const Case& c : cases) {
        CapturedLog capture;
        numbers::generate_records(c.entry, numbers_test::start_tables());
        // Stops the test here when nothing was logged, since front() on an empty vector is
        // undefined.
        ASSERT_FALSE(capture.lines.empty()) << c.line;
        EXPECT_EQ(capture.lines.front(), (CapturedLine { Level::info, c.line }));
    }
}

// Numbers are ordered as text and keep their leading zeros: "04" stays two characters and comes
// before "40". The doubled "280" is left once, and "0" sorts ahead of "6" even when given last.
TEST(BetList, SortedWithEachNumberOnce)
{
    EXPECT_EQ(numbers::sorted_once({ "280", "127", "280", "190" }), (Numbers { "127", "190", "280" }));
    EXPECT_EQ(numbers::sorted_once({ "6", "7", "8", "9", "0" }), (Numbers { "0", "6", "7", "8", "9" }));
    EXPECT_EQ(numbers::sorted_once({ "90", "04", "40" }), (Numbers { "04", "40", "90" }));
}

// The dash goes where the open value ends: after three digits for types 16 and 18, after one for
// type 17. Other types show the number unchanged, so "05" keeps its zero. The stored number has no
// dash; it is added for display alone.
TEST(BetList, RowNumberText)
{
    struct Case {
        std::int32_t ANkNUmber;
        const char* number;
        const char* text;
    };
    const Case cases[] = {
        { 16, "1234", "123-4" },
        { 18, "123456", "123-456" },
        { 17, "4123", "4-123" },
        { 7, "123", "123" },
        { 12, "05", "05" },
        { 15, "0", "0" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(numbers::row_number_text(c.ANkNUmber, c.number), c.text) << c.ANkNUmber << " " << c.number;
}

}
