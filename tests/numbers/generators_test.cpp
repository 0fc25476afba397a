// Tests of the generators behind CroseNumbers: results, raw orders, diagnostic and log lines.
#include "numbers/EntryRules.h"
#include "numbers/Generators.h"

#include "TestTables.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test_support::CapturedLine;
using test_support::CapturedLog;
using Level = platform::log::Level;
using Numbers = std::vector<std::string>;

// One row of the result table. The expected list is compared with the output of sorted_once, so it
// has to be written in ascending order with each number once, even where the rule makes its
// numbers in another order.
struct ResultCase {
    std::int32_t ANkNUmber;
    const char* value;
    Numbers numbers; // after the bet list's sorting
};

// The results of every rule, which must not depend on the order the number grid has left the tables in.
class GeneratorResults : public testing::TestWithParam<numbers_test::TableOrder> { };

// Runs the same expectations against both table orders. CroseNumbers may return its numbers in a
// different order for each, so the comparison goes through sorted_once and only the set of numbers
// counts here; the raw order is checked in GeneratorRawOrder.
TEST_P(GeneratorResults, MatchTheTablesOfEachRule)
{
    // Worked row: for game type 6, "123" lets each digit swap with its partner five away (1-6,
    // 2-7, 3-8), which gives eight panas from 123 to 678. A pana is written with 0 after 9, so
    // "012", "120" and "210" share one family whose first member is 120. An empty list means the
    // entry gives no numbers, as for "1a2" with its letter or "05", whose digits stand in falling
    // order.
    const ResultCase cases[] = {
        // Pana Family
        { 6, "123", { "123", "128", "137", "178", "236", "268", "367", "678" } },
        { 6, "132", { "123", "128", "137", "178", "236", "268", "367", "678" } },
        { 6, "678", { "123", "128", "137", "178", "236", "268", "367", "678" } },
        { 6, "120", { "120", "125", "157", "170", "256", "260", "567", "670" } },
        { 6, "012", { "120", "125", "157", "170", "256", "260", "567", "670" } },
        { 6, "210", { "120", "125", "157", "170", "256", "260", "567", "670" } },
        { 6, "112", { "122", "126", "127", "166", "167", "177", "266", "267", "277", "677" } },
        { 6, "100", { "100", "150", "155", "500", "560", "566", "600" } },
        { 6, "156", { "100", "150", "155", "156", "160", "166", "500", "560", "566", "600" } },
        { 6, "331", { "133", "136", "166", "168", "188", "366", "368", "388", "688" } },
        { 6, "279", { "244", "247", "249", "277", "279", "299", "477", "479", "499", "799" } },
        // Families that hold the panas the corrected tables brought in
        { 6, "380", { "300", "350", "355", "358", "380", "388", "500", "580", "588", "800" } },
        { 6, "590", { "400", "450", "455", "459", "490", "499", "500", "590", "599", "900" } },
        { 6, "111", {} },
        { 6, "999", {} },
        { 6, "1a2", {} },
        // Jodi Family
        { 12, "12", { "12", "17", "21", "26", "62", "67", "71", "76" } },
        { 12, "21", { "12", "17", "21", "26", "62", "67", "71", "76" } },
        { 12, "34", { "34", "39", "43", "48", "84", "89", "93", "98" } },
        { 12, "90", { "04", "09", "40", "45", "54", "59", "90", "95" } },
        { 12, "09", { "04", "09", "40", "45", "54", "59", "90", "95" } },
        { 12, "16", { "11", "16", "61", "66" } },
        { 12, "61", { "11", "16", "61", "66" } },
        { 12, "11", { "11", "16", "61", "66" } },
        { 12, "66", { "11", "16", "61", "66" } },
        { 12, "05", { "00", "05", "50", "55" } },
        { 12, "50", { "00", "05", "50", "55" } },
        { 12, "00", { "00", "05", "50", "55" } },
        { 12, "55", { "00", "05", "50", "55" } },
        { 12, "-1", {} },
        // SP and DP
        { 7, "5", { "140", "159", "168", "230", "249", "258", "267", "348", "357", "456", "690", "780" } },
        { 7, "1", { "128", "137", "146", "236", "245", "290", "380", "470", "489", "560", "579", "678" } },
        { 7, "0", { "127", "136", "145", "190", "235", "280", "370", "389", "460", "479", "569", "578" } },
        { 7, "a", {} },
        { 8, "2", { "110", "200", "228", "255", "336", "499", "660", "688", "778" } },
        { 8, "4", { "112", "220", "266", "338", "400", "446", "455", "699", "770" } },
        { 8, "1", { "100", "119", "155", "227", "335", "344", "399", "588", "669" } },
        // Two Digit Pana
        { 9, "12", { "112", "120", "122", "123", "124", "125", "126", "127", "128", "129" } },
        { 9, "13", { "113", "123", "130", "133", "134", "135", "136", "137", "138", "139" } },
        { 9, "00", { "100", "200", "300", "400", "500", "600", "700", "800", "900" } },
        { 9, "11", { "110", "111", "112", "113", "114", "115", "116", "117", "118", "119" } },
        { 9, "50", { "150", "250", "350", "450", "500", "550", "560", "570", "580", "590" } },
        { 9, "05", {} },
        // SP MOTOR and DP MOTOR
        { 10, "1234", { "123", "124", "134", "234" } },
        { 10, "1123", { "123" } },
        { 10, "12345", { "123", "124", "125", "134", "135", "145", "234", "235", "245", "345" } },
        { 10, "0000", {} },
        { 11, "1234", { "112", "113", "114", "122", "133", "144", "223", "224", "233", "244", "334", "344" } },
        // Digit Base Jodi and Odd Even, on the toggle choice
        { 14, "1", { "1", "2", "3", "4", "5" } },
        { 14, "2", { "0", "6", "7", "8", "9" } },
        { 15, "1", { "1", "3", "5", "7", "9" } },
        { 15, "2", { "0", "2", "4", "6", "8" } },
    };
    // Built once per parameter and passed to every case, so a case that passes in one order and
    // fails in the other points to a rule that depends on table order.
    const numbers::PanaTables tables = numbers_test::tables(GetParam());
    // Catches the diagnostic and log lines the rules write on the way; this test makes no claim
    // about them.
    CapturedLog capture;
    for (const ResultCase& c : cases)
        EXPECT_EQ(numbers::sorted_once(numbers::CroseNumbers(c.ANkNUmber, c.value, tables)), c.numbers)
            << "game type " << c.ANkNUmber << " of " << c.value;
}

// The lambda turns the parameter into the last part of the test name. GoogleTest needs those names
// to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(TableOrders, GeneratorResults,
    testing::Values(numbers_test::TableOrder::start, numbers_test::TableOrder::sorted),
    [](const auto& info) { return numbers_test::order_name(info.param); });

// The order a rule makes its numbers in, repeats included, before the bet list sorts them.
TEST(GeneratorRawOrder, FollowsTheRuleAndTheTableOrder)
{
    // Each row carries its own tables because the expected order belongs to one table order and
    // would be wrong for the other.
    struct Case {
        std::int32_t ANkNUmber;
        const char* value;
        numbers::PanaTables tables;
        Numbers numbers;
    };
    const numbers::PanaTables start = numbers_test::start_tables();
    const numbers::PanaTables sorted = numbers_test::sorted_tables();
    // The two rows for game type 7 and "1" show the table order coming through: 678 stands before
    // 579 with the start tables and after it with the sorted ones. In the row for 9 and "13" the
    // panas with three different digits come first and 113 and 133 follow, so the single table is
    // read before the double one. Choice "2" of game type 14 ends in 0, which sorting would move
    // to the front.
    const Case cases[] = {
        { 6, "123", start, { "123", "128", "137", "178", "236", "268", "367", "678" } },
        { 6, "678", start, { "678", "178", "128", "123", "137", "268", "236", "367" } },
        { 12, "12", start, { "12", "21", "17", "71", "26", "62", "67", "76" } },
        { 12, "21", start, { "21", "12", "26", "62", "17", "71", "76", "67" } },
        { 7, "0", start, { "127", "136", "145", "190", "235", "280", "370", "479", "460", "569", "389", "578" } },
        { 7, "1", start, { "128", "137", "146", "236", "245", "290", "380", "470", "489", "560", "678", "579" } },
        { 7, "1", sorted, { "128", "137", "146", "236", "245", "290", "380", "470", "489", "560", "579", "678" } },
        { 8, "1", start, { "100", "119", "155", "227", "335", "344", "399", "588", "669" } },
        { 9, "00", start, { "100", "200", "300", "400", "500", "600", "700", "800", "900" } },
        { 9, "13", start, { "136", "137", "138", "139", "130", "123", "134", "135", "113", "133" } },
        { 14, "2", start, { "6", "7", "8", "9", "0" } },
    };
    CapturedLog capture;
    for (const Case& c : cases)
        EXPECT_EQ(numbers::CroseNumbers(c.ANkNUmber, c.value, c.tables), c.numbers)
            << "game type " << c.ANkNUmber << " of " << c.value;
}

// With all ten digits available no table entry can be left out, so each motor has to return its
// table entry by entry, in the table's own order.
TEST(GeneratorRawOrder, MotorsOverAllTenDigitsGiveTheWholeTable)
{
    for (const numbers::PanaTables& tables : { numbers_test::start_tables(), numbers_test::sorted_tables() }) {
        Numbers single;
        // Entries are integers, so a leading zero would be lost in the text. None occurs, because
        // 0 is written as the highest digit of a pana.
        for (std::int32_t entry : tables.singlepanna)
            single.push_back(std::to_string(entry));
        Numbers doubles;
        for (std::int32_t entry : tables.doublepanna)
            doubles.push_back(std::to_string(entry));
        const Numbers sp = numbers::CroseNumbers(10, "0123456789", tables);
        // The digits are typed in falling order here and rising above; the result still has to
        // follow the table and not the typing.
        const Numbers dp = numbers::CroseNumbers(11, "9876543210", tables);
        EXPECT_EQ(sp, single);
        EXPECT_EQ(dp, doubles);
        // Three different digits out of ten make 10 * 9 * 8 / 6 = 120 panas. A doubled digit with
        // one other digit makes 10 * 9 = 90. Sorting once also shows that neither list holds a
        // repeat.
        EXPECT_EQ(numbers::sorted_once(sp).size(), 120U);
        EXPECT_EQ(numbers::sorted_once(dp).size(), 90U);
    }
}

TEST(GeneratorDiagnostics, PanaFamilyWritesItsSameDigitLines)
{
    struct Case {
        const char* value;
        std::vector<std::string> lines;
    };
    // "112" matches on its first two digits, "100" on its last two. In "156" the first and third
    // digits, 1 and 6, are partners and count as the same. "111" matches in all three places,
    // which fixes the order of the lines.
    const Case cases[] = {
        { "111", { "Same digits found 1.", "Same digits found 2.", "Same digits found." } },
        { "112", { "Same digits found 1." } },
        { "100", { "Same digits found 2." } },
        { "156", { "Same digits found." } },
        { "123", {} },
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that lines of an earlier entry cannot be counted for
        // this one.
        CapturedLog capture;
        numbers::CroseNumbers(6, c.value, numbers_test::start_tables());
        EXPECT_EQ(capture.diagnostics, c.lines) << c.value;
        // The same-digit lines go to the diagnostic stream alone; the log has to stay empty.
        EXPECT_TRUE(capture.lines.empty()) << c.value;
    }
}

TEST(GeneratorDiagnostics, JodiFamilyWritesItsDigitsAndPartners)
{
    struct Case {
        const char* value;
        const char* line;
    };
    // The two typed digits come first, then their partners in the same order: "90" gives 9 and 0,
    // then 4 and 5. When the digits are partners of each other, as in "05", the second half is the
    // first half reversed.
    const Case cases[] = {
        { "12", "x 1 x 2 x 6 x 7" },
        { "90", "x 9 x 0 x 4 x 5" },
        { "05", "x 0 x 5 x 5 x 0" },
        { "61", "x 6 x 1 x 1 x 6" },
    };
    for (const Case& c : cases) {
        CapturedLog capture;
        numbers::CroseNumbers(12, c.value, numbers_test::start_tables());
        EXPECT_EQ(capture.diagnostics, std::vector<std::string> { c.line }) << c.value;
    }
}

TEST(GeneratorLog, LinesOfTheRules)
{
    struct Case {
        std::int32_t ANkNUmber;
        const char* value;
        std::vector<CapturedLine> lines;
    };
    // Expected when CroseNumbers has no rule for the game type. Types 16 and 19 are among them, so
    // a sangam entry never gets its number from here.
    const std::vector<CapturedLine> no_match { { Level::warning, "No matching case for ANkNUmber." } };
    // Expected from the two toggle rules, 14 and 15, when the value is neither of their choices
    // "1" and "2".
    const std::vector<CapturedLine> invalid { { Level::error, "Invalid value for this operation." } };
    // For "12" only the eight panas with three different digits write a line. The result also
    // holds 112 and 122, which are matched without one.
    const Case cases[] = {
        { 9, "12",
            { { Level::info, "120 matched." }, { Level::info, "123 matched." }, { Level::info, "124 matched." },
                { Level::info, "125 matched." }, { Level::info, "126 matched." }, { Level::info, "127 matched." },
                { Level::info, "128 matched." }, { Level::info, "129 matched." } } },
        { 9, "05", {} },
        { 0, "1", no_match },
        { 1, "1", no_match },
        { 13, "12", no_match },
        { 16, "1234", no_match },
        { 19, "1", no_match },
        { 14, "x", invalid },
        { 15, "", invalid },
        { 7, "5", {} },
    };
    for (const Case& c : cases) {
        CapturedLog capture;
        // Sorted tables make the matched lines come out in rising order, which the first row
        // relies on.
        const Numbers result = numbers::CroseNumbers(c.ANkNUmber, c.value, numbers_test::sorted_tables());
        EXPECT_EQ(capture.lines, c.lines) << "game type " << c.ANkNUmber << " of " << c.value;
        // Both kinds of rejected call must return nothing besides writing their line. The other
        // rows are left out, since "05" is empty and "12" is not.
        if (c.lines == no_match || c.lines == invalid) {
            EXPECT_TRUE(result.empty());
        }
    }
}

// A value made of digits alone comes back whole as a list of one, whatever its length. One other
// character, such as the hyphen in "12-456" or the space in "123 45", makes the list empty.
TEST(FinalValueGenerate, KeepsAnAllDigitValue)
{
    EXPECT_EQ(numbers::FinalValueGenerate("1234"), Numbers { "1234" });
    EXPECT_EQ(numbers::FinalValueGenerate("4123"), Numbers { "4123" });
    EXPECT_EQ(numbers::FinalValueGenerate("123456"), Numbers { "123456" });
    EXPECT_EQ(numbers::FinalValueGenerate("12-456"), Numbers {});
    EXPECT_EQ(numbers::FinalValueGenerate("123 45"), Numbers {});
}

}
