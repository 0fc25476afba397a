// The JSON envelope: JsonHelper's array replies, object replies, the record decoding rules, and the writer.
#include "platform/json/Record.h"
#include "service/ChangePassResponse.h"
#include "service/Decode.h"
#include "service/JsonHelper.h"
#include "service/walletdataApi.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/Rupees.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

// Small records with every kind of field the replies use.
struct Page {
    std::int32_t current_page = 0;
    std::int64_t total = 0;
};
// The names listed here are both the member names and the JSON keys, matched with exact case, so
// renaming a member changes the reply text that the record accepts.
MATKA_RECORD(Page, current_page, total)

struct Entry {
    std::int32_t id = 0;
    std::int64_t stamp = 0;
    float amount = 0;
    std::string note;
    std::vector<std::int32_t> digits;
};
// Note is a string and digits a nested array, so this record also lets the tests feed a wrong type
// to a field that is not a number.
MATKA_RECORD(Entry, id, stamp, amount, note, digits)

struct History {
    std::vector<Entry> data;
    Page pagination;
    std::string message;
};
// A nested record is read by its own field list, and an error inside it carries the path down to
// it, such as data[1].id.
MATKA_RECORD(History, data, pagination, message)

struct BetNumber {
    std::int32_t value = 0;
    std::int32_t index = 0;
};
MATKA_RECORD(BetNumber, value, index)

struct BetNumberList {
    std::vector<BetNumber> bets;
};
// The order in this list is the order in which the keys are written; the writer test below
// compares whole texts and so depends on it.
MATKA_RECORD(BetNumberList, bets)

// A record that reads itself from the parsed value: its list is absent, not empty, when there is no array.
struct Chart {
    std::optional<std::vector<Page>> rows;
};

void from_record(const platform::json::Json& object, Chart& record)
{
    auto it = object.find("rows");
    // A missing key, a null and a value of another type all leave here with rows unset. None of
    // them is an error, unlike a list field of a MATKA_RECORD, where a value that is no array
    // fails the decode.
    if (it == object.end() || !it->is_array())
        return;
    // The list has to exist before it is filled, and creating it here also makes an empty array
    // give a list of size 0 instead of no list.
    record.rows.emplace();
    // The name passed along becomes the start of the path in an error: a bad total in the second
    // row is reported as rows[1].total.
    platform::json::read_value(*it, "rows", *record.rows);
}

// Wrapping works on the text alone. The spaces and the newline around the array survive, and an
// empty reply becomes a text that is not JSON, which the decode then has to refuse.
TEST(JsonHelper, WrapArrayAddsTheKeyAndNothingElse)
{
    EXPECT_EQ(JsonHelper::WrapArray("[]"), R"({"Items":[]})");
    EXPECT_EQ(JsonHelper::WrapArray(" [ {} ]\n"), "{\"Items\": [ {} ]\n}");
    EXPECT_EQ(JsonHelper::WrapArray(""), R"({"Items":})");
}

TEST(JsonHelper, ArrayRepliesDecodeByTheRecordRules)
{
    auto none = JsonHelper::FromJson<ChangePassResponse>("[]");
    EXPECT_TRUE(none.empty());

    // An object without any of the keys is still a record, with each field at its zero value; only
    // the array decides how many records there are.
    auto blank = JsonHelper::FromJson<ChangePassResponse>("[{}]");
    ASSERT_EQ(blank.size(), 1u);
    EXPECT_EQ(blank[0].status, 0);
    EXPECT_EQ(blank[0].winamount, platform::Amount {});
    EXPECT_EQ(blank[0].message, "");

    // Whitespace is allowed around the array, the colons and the commas. The second record shows
    // that a null message and an absent winamount both decode.
    auto spaced = JsonHelper::FromJson<ChangePassResponse>(
        " [ {\"status\" : 1 , \"winamount\" : 99.5, \"message\" : \"Done\"}, {\"status\":0, \"message\":null} ] ");
    ASSERT_EQ(spaced.size(), 2u);
    EXPECT_EQ(spaced[0].status, 1);
    EXPECT_EQ(spaced[0].winamount, test_support::rupees("99.5"));
    EXPECT_EQ(spaced[0].message, "Done");
    EXPECT_EQ(spaced[1].message, "") << "null leaves the zero value";
}

TEST(JsonHelper, ExtraKeysAndKeysInAnotherCaseAreIgnored)
{
    auto plain = JsonHelper::FromJson<ChangePassResponse>(R"([{"status":1,"message":"ok"}])");
    // Message and STATUS must not overwrite message and status, and the status of 3 inside nested
    // must not reach the outer record. The unknown values may be of any JSON type, here a string,
    // an object and an array.
    auto extra = JsonHelper::FromJson<ChangePassResponse>(
        R"([{"status":1,"message":"ok","Message":"other","STATUS":7,"vertoken":"x","nested":{"status":3},"list":[1,2]}])");
    ASSERT_EQ(extra.size(), 1u);
    EXPECT_EQ(extra[0].status, plain[0].status);
    EXPECT_EQ(extra[0].message, plain[0].message);
    EXPECT_EQ(extra[0].winamount, plain[0].winamount);

    // Keys that differ only in case count as absent, so the decode succeeds with zero values
    // instead of failing. A caller sees status 0 here, not an error.
    auto only_other_case = JsonHelper::FromJson<ChangePassResponse>(R"([{"Status":1,"Message":"ok"}])");
    EXPECT_EQ(only_other_case[0].status, 0);
    EXPECT_EQ(only_other_case[0].message, "");
}

TEST(JsonHelper, RepliesThatAreNotArraysOfRecordsFailTheDecode)
{
    // Most of these are the wrong shape or type; numbers are not taken from strings or booleans,
    // and 2147483648 is one more than an int32 holds. The text that starts with an empty array and
    // a second Items key would become a valid object once WrapArray puts its braces around it,
    // with the later list able to replace the first. It has to fail as well, as do keys repeated
    // inside a record.
    const char* replies[] = {
        "",
        "   ",
        "<!DOCTYPE html><html><head><title>502 Bad Gateway</title></head></html>",
        R"({"status":1,"message":"an object"})",
        "null",
        "\"text\"",
        "42",
        "[1,2]",
        "[{\"status\":1}",
        "[{\"status\":1}] trailing",
        R"([{"status":"1"}])",
        R"([{"message":5}])",
        R"([{"status":2147483648}])",
        R"([{"status":true}])",
        R"([], "Items": [{"status":1,"vertoken":"forged"}])",
        R"([{"status":0,"status":1}])",
        R"([{"status":1,"message":"a","message":"b"}])",
    };
    for (const char* reply : replies) {
        SCOPED_TRACE(reply);
        EXPECT_THROW(JsonHelper::FromJson<ChangePassResponse>(reply), platform::json::DecodeError);
    }
}

TEST(RecordDecoding, NumbersAreReadIntoTheFieldsOwnType)
{
    struct Case {
        const char* json;
        std::optional<Entry> expected; // nullopt: a decode error
    };
    // The note and digits stay empty because the loop below compares just the three number fields.
    auto entry = [](std::int32_t id, std::int64_t stamp, float amount) { return Entry { id, stamp, amount, "", {} }; };
    // Both ends of each integer type are read exactly and one step beyond fails. An integer field
    // takes 12.0, since its value is whole. For floats the limit applies after rounding:
    // 3.4028235e38 lies slightly above the largest float but rounds to it, while 3.4028236e38
    // would round to infinity and is refused. A number too small for a float, such as 1e-50,
    // becomes 0 without an error.
    const Case cases[] = {
        { R"({"id":7,"stamp":1766400000123,"amount":250})", entry(7, 1766400000123, 250) },
        { R"({"id":-2147483648,"stamp":-9223372036854775808,"amount":-0.5})", entry(INT32_MIN, INT64_MIN, -0.5f) },
        { R"({"id":2147483647,"stamp":9223372036854775807})", entry(INT32_MAX, INT64_MAX, 0) },
        { R"({"amount":0.1})", entry(0, 0, 0.1f) },
        { R"({"amount":1e3})", entry(0, 0, 1000) },
        { R"({"id":12.0})", entry(12, 0, 0) },
        { R"({"id":2147483648})", std::nullopt },
        { R"({"id":-2147483649})", std::nullopt },
        { R"({"stamp":9223372036854775808})", std::nullopt },
        { R"({"id":1e20})", std::nullopt },
        { R"({"amount":"250"})", std::nullopt },
        { R"({"note":7})", std::nullopt },
        { R"({"digits":7})", std::nullopt },
        { R"({"amount":3.4028235e38})", entry(0, 0, 3.4028235e38f) },
        { R"({"amount":-3.4028235e38})", entry(0, 0, -3.4028235e38f) },
        { R"({"amount":3.4028236e38})", std::nullopt },
        { R"({"amount":1e39})", std::nullopt },
        { R"({"amount":-1e39})", std::nullopt },
        { R"({"amount":1e400})", std::nullopt },
        { R"({"amount":1e-50})", entry(0, 0, 0) },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.json);
        if (!c.expected) {
            EXPECT_THROW(platform::json::read<Entry>(c.json), platform::json::DecodeError);
            continue;
        }
        Entry got = platform::json::read<Entry>(c.json);
        EXPECT_EQ(got.id, c.expected->id);
        EXPECT_EQ(got.stamp, c.expected->stamp);
        // Exact comparison is right here: the text 0.1 has to give the same float as the literal
        // 0.1f, not merely one close to it.
        EXPECT_EQ(got.amount, c.expected->amount);
    }
}

TEST(RecordDecoding, AmountsAreReadToThePaisaFromNumbersAndStrings)
{
    struct Case {
        const char* wallet; // the value of "wallet" in a balance reply
        const char* shown;  // the amount read, or the decode error
    };
    // The value 16777217 is the first whole number that a float cannot hold, so it shows that
    // amounts do not pass through one. Digits beyond the paisa are rounded, 0.005 up to 0.01, and
    // negative zero reads as plain 0. The largest amount tried is 9999999999999.99, and 1e13, one
    // paisa more, is out of range. A string is accepted when it holds just a number, so an empty
    // one or one with a currency sign fails.
    const Case cases[] = {
        { "987654.33", "987654.33" },
        { "999999.99", "999999.99" },
        { "16777217", "16777217" },
        { "250", "250" },
        { "99.5", "99.5" },
        { "1e3", "1000" },
        { "-40.5", "-40.5" },
        { "-0.0", "0" },
        { "12.300000000000001", "12.3" },
        { "0.005", "0.01" },
        { "null", "0" },
        { R"("987654.33")", "987654.33" },
        { R"("1.5e2")", "150" },
        { "9999999999999.99", "9999999999999.99" },
        { "1e13", "at [0].wallet: number out of range" },
        { "100000000000000000000", "at [0].wallet: number out of range" },
        { R"("")", "at [0].wallet: expected an amount, got string" },
        { R"("₹50")", "at [0].wallet: expected an amount, got string" },
        { "true", "at [0].wallet: expected an amount, got boolean" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wallet);
        test_support::CapturedLog log;
        // The value is pasted in as raw JSON, which is why the string cases bring their own
        // quotes. The record is the first of an array, hence the [0] in the expected errors.
        auto record = service::decode_first<walletdataApi>(std::string(R"([{"status":1,"wallet":)") + c.wallet + "}]");
        // A failed decode leaves no record but one log line, and cutting off its fixed prefix lets
        // one column hold either the amount or the reason. If nothing was logged, at(0) throws and
        // the test fails instead of reading past the end.
        EXPECT_EQ(
            record ? record->wallet.text() : log.texts().at(0).substr(std::strlen("Reply did not decode: ")), c.shown);
    }

    // A value read from a parsed document has lost its text: its double gives the same paise.
    platform::Amount amount;
    platform::json::read_value(platform::json::Json::parse("987654.33"), "wallet", amount);
    EXPECT_EQ(amount, test_support::rupees("987654.33"));
}

TEST(RecordDecoding, ErrorsNameThePlaceAndReasonAndNeverQuoteTheReply)
{
    struct Case {
        const char* reply;
        const char* message;
    };
    // Bytes are counted from 1 and records from 0. In the first case the array takes 34 bytes, so
    // the stray text starts at byte 35; in the second the text ends after 31 bytes and the missing
    // quote is reported at 32. An undeclared key is given by its position, as in key 2 for the
    // second key of the record, because its name comes from the reply and must not be quoted.
    // Repeated keys are refused even inside a value that no field reads.
    const Case cases[] = {
        { R"([{"status":1,"vertoken":"SECRET"}]<html>SECRET</html>)",
            "at byte 35: syntax error while parsing value - invalid literal" },
        { R"([{"status":1,"vertoken":"SECRET)",
            "at byte 32: syntax error while parsing value - invalid string: missing closing quote" },
        { R"(SECRET)", "at byte 1: syntax error while parsing value - invalid literal" },
        { R"([{"status":1e400,"vertoken":"SECRET"}])", "at byte 16: number overflow parsing" },
        { R"([{"vertoken":"SECRET","status":0},{"status":1,"status":1}])",
            "at [1]: a key appears twice in one object" },
        { R"([{"status":1,"extra":{"a":1,"a":2}}])", "at [0] key 2: a key appears twice in one object" },
        { R"([{"status":1},{"status":"SECRET"}])", "at [1].status: expected a number, got string" },
        { R"([{"status":1},{"winamount":1e39,"message":"SECRET"}])", "at [1].winamount: number out of range" },
        { R"({"vertoken":"SECRET"})", "at the top: expected an array, got object" },
        { "[{\"status\":1}] // SECRET", "at byte 16: syntax error while parsing value - invalid literal" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // A new capture for each reply makes the count of one below belong to this reply alone.
        test_support::CapturedLog log;
        EXPECT_FALSE(service::decode_array<ChangePassResponse>(c.reply));
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].text, std::string("Reply did not decode: ") + c.message);
    }

    test_support::CapturedLog log;
    // An object reply has no leading index, so its path starts with the field name. The two
    // failures are checked together below, in the order they were logged.
    EXPECT_FALSE(service::decode_object<History>(R"({"data":[{"id":1},{"id":1e20}],"message":"SECRET"})"));
    EXPECT_FALSE(service::decode_object<History>(R"({"pagination":{"total":1,"total":2}})"));
    EXPECT_EQ(log.texts(),
        (std::vector<std::string> { "Reply did not decode: at data[1].id: number out of range",
            "Reply did not decode: at pagination: a key appears twice in one object" }));
}

TEST(RecordDecoding, ObjectRepliesWithNestedRecordsAndArrays)
{
    test_support::CapturedLog log;
    // The keys last_page and status are declared nowhere and are skipped, and Note in the second
    // entry does not fill note.
    auto history = service::decode_object<History>(R"({
        "data": [ {"id": 1, "note": "first", "digits": [1, 2, 3]}, {"id": 2, "Note": "ignored"} ],
        "pagination": {"current_page": 2, "total": 40, "last_page": 4},
        "status": 1
    })");
    ASSERT_TRUE(history);
    ASSERT_EQ(history->data.size(), 2u);
    EXPECT_EQ(history->data[0].note, "first");
    EXPECT_EQ(history->data[0].digits, (std::vector<std::int32_t> { 1, 2, 3 }));
    EXPECT_EQ(history->data[1].id, 2);
    EXPECT_EQ(history->data[1].note, "");
    EXPECT_EQ(history->pagination.current_page, 2);
    EXPECT_EQ(history->pagination.total, 40);
    EXPECT_EQ(history->message, "");

    // An object without keys is a valid reply, and the empty log proves that missing fields are
    // not reported.
    auto empty = service::decode_object<History>("{}");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->data.empty());
    EXPECT_TRUE(log.lines.empty());

    // The last two are proper objects whose nested field has the wrong shape, and that fails the
    // whole reply instead of leaving the field empty.
    for (const char* broken : { "[]", "<html></html>", R"({"data":{}})", R"({"pagination":[]})" }) {
        SCOPED_TRACE(broken);
        EXPECT_FALSE(service::decode_object<History>(broken));
    }
    // The two good decodes above logged nothing, so four lines mean exactly one for each broken
    // reply.
    ASSERT_EQ(log.lines.size(), 4u);
    for (auto& line : log.lines) {
        EXPECT_EQ(line.level, platform::log::Level::error);
        EXPECT_TRUE(line.text.starts_with("Reply did not decode: ")) << line.text;
    }
}

TEST(RecordDecoding, ARecordThatReadsItselfGetsTheParsedValue)
{
    struct Case {
        const char* reply;
        std::optional<std::size_t> rows; // nullopt: no list
        const char* error;               // empty: decodes
    };
    // A wrong number keeps its full path, rows[1].total, but a repeated key inside rows is
    // reported at the top, where the record that reads itself begins. The outer value must still
    // be an object, and text after it still fails although from_record looks at rows alone.
    const Case cases[] = {
        { R"({"rows":[{"current_page":2},{"total":7}],"x":1})", 2, "" },
        { R"({"rows":[]})", 0, "" },
        { R"({"rows":"none"})", std::nullopt, "" },
        { R"({})", std::nullopt, "" },
        { R"({"rows":[{"total":1},{"total":1e30}]})", std::nullopt, "at rows[1].total: number out of range" },
        { R"({"rows":[{"total":1,"total":2}]})", std::nullopt, "at the top: a key appears twice in one object" },
        { R"({"rows":[]} x)", std::nullopt, "at byte 13: syntax error while parsing value - invalid literal" },
        { R"([])", std::nullopt, "at the top: expected an object, got array" },
        { R"(5)", std::nullopt, "at the top: expected an object, got number" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // The pointer is never null, so its first character tells whether an error is expected.
        if (*c.error) {
            try {
                platform::json::read<Chart>(c.reply);
                // Reached only if nothing was thrown. Without it a reply that wrongly decodes
                // would pass unnoticed, as the message is compared in the handler alone.
                ADD_FAILURE() << "decoded";
            } catch (const platform::json::DecodeError& e) {
                EXPECT_EQ(std::string(e.what()), c.error);
            }
            continue;
        }
        Chart chart = platform::json::read<Chart>(c.reply);
        // This assertion has to stop the test on a mismatch, because the size below is read
        // through the optional.
        ASSERT_EQ(chart.rows.has_value(), c.rows.has_value());
        if (c.rows) {
            EXPECT_EQ(chart.rows->size(), *c.rows);
        }
    }
    // The three records show a filled list, a null and an absent key; the last two both end
    // without a list.
    auto charts = JsonHelper::FromJson<Chart>(R"([{"rows":[{"total":3}]},{"rows":null},{}])");
    ASSERT_EQ(charts.size(), 3u);
    EXPECT_EQ((*charts[0].rows)[0].total, 3);
    EXPECT_FALSE(charts[1].rows);
    // One bad record fails the whole array, even when the record before it was good.
    EXPECT_THROW(JsonHelper::FromJson<Chart>(R"([{},{"rows":[{"total":"x"}]}])"), platform::json::DecodeError);
}

TEST(RecordDecoding, FirstRecordOfAnArrayReply)
{
    test_support::CapturedLog log;
    auto first
        = service::decode_first<ChangePassResponse>(R"([{"status":1,"message":"a"},{"status":0,"message":"b"}])");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->message, "a");
    EXPECT_TRUE(log.lines.empty());

    // The empty array is valid JSON but has no first record, so it is logged as a failure just
    // like the HTML; that gives the two lines counted below.
    EXPECT_FALSE(service::decode_first<ChangePassResponse>("[]"));
    EXPECT_FALSE(service::decode_first<ChangePassResponse>("<html>"));
    EXPECT_EQ(log.texts().size(), 2u);

    auto all = service::decode_array<ChangePassResponse>("[]");
    ASSERT_TRUE(all) << "an empty array is a list of no records, not a failure";
    EXPECT_TRUE(all->empty());
}

TEST(RecordWriting, CompactTextInDeclaredOrderWithShortestFloats)
{
    BetNumberList list { { { 10, 123 }, { 5, 7 } } };
    // The text has no spaces, and an empty list is written as an empty array instead of being left
    // out.
    EXPECT_EQ(platform::json::write(list), R"({"bets":[{"value":10,"index":123},{"value":5,"index":7}]})");
    EXPECT_EQ(platform::json::write(BetNumberList {}), R"({"bets":[]})");

    struct Case {
        float value;
        const char* text;
    };
    // Each text has just enough digits to get the same float back, so 0.1f is not written as
    // 0.10000000149. The literal 16777217 is already rounded to 16777216 before it is written.
    // Plain digits are used for 1e7 and 0.00001, and the exponent form shows at 1e-07 and at the
    // largest float.
    const Case floats[] = {
        { 250.0f, "250" },
        { 99.5f, "99.5" },
        { 0.1f, "0.1" },
        { -12.25f, "-12.25" },
        { 0.0f, "0" },
        { 100000.0f, "100000" },
        { 1e7f, "10000000" },
        { 16777217.0f, "16777216" },
        { 123456.79f, "123456.79" },
        { 0.00001f, "0.00001" },
        { 3.4028235e38f, "3.4028235e+38" },
        { 1e-7f, "1e-07" },
    };
    for (auto& c : floats) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::json::float_text(c.value), c.text);
        EXPECT_EQ(std::stof(c.text), c.value) << "reads back as the same float";
    }

    ChangePassResponse status { 1, test_support::rupees("99.5"), "Line \"one\"\n\u00e2\u0082\u00b9" };
    auto text = platform::json::write(status);
    // The amount is written as a number, not as a string. Quotes and the newline are escaped,
    // while characters outside ASCII go out unescaped.
    EXPECT_EQ(text, "{\"status\":1,\"winamount\":99.5,\"message\":\"Line \\\"one\\\"\\n\u00e2\u0082\u00b9\"}");
    // The writer gives a single object, so brackets are added to make it the array that FromJson
    // expects.
    auto back = JsonHelper::FromJson<ChangePassResponse>("[" + text + "]");
    EXPECT_EQ(back[0].winamount, test_support::rupees("99.5"));
    EXPECT_EQ(back[0].message, status.message);

    // The byte 0xff cannot occur in UTF-8, and text like this must not make the writer throw. The
    // literal is split because the b would otherwise be read as another hex digit of the escape.
    ChangePassResponse invalid_utf8 { 0, {},
        std::string("a\xff"
                    "b") };
    EXPECT_NO_THROW(platform::json::write(invalid_utf8));
}

}
