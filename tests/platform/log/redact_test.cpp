// Redaction of texts bound for the log: secret JSON fields, secret values wherever they stand, masked payout
// details, and the cut of a long text that never shows a part of a secret.
#include "platform/log/Redact.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The reply fields the service names secret.
const std::vector<std::string> secret_keys = { "vertoken", "TokenOpt" };

// Feeds texts to the redaction and compares the whole output, so a change to the bytes around a
// secret fails as surely as a secret that shows. The tests build up by input: secret field names
// alone, then secret values, masked fields and a longest length. Most run a table of named cases
// through one loop; the last two build large texts to check the limit on secret values and the
// running time. This helper serves the tests that need field names only.
std::string redact_secrets(std::string_view text)
{
    // Only the field names are given; values, masked fields and length keep their defaults.
    return platform::log::redact_secrets(text, { secret_keys });
}

// The name is printed when a case fails, as the loops run many cases from one line.
struct Case {
    const char* name;
    std::string input;
    std::string expected;
};

// A string value keeps its quotes around the marker, while a number, null, object or array is
// replaced whole by the bare marker. A value that the text cuts off is hidden to the end, with no
// closing quote added.
TEST(RedactSecrets, HidesOnlyTheSecretValues)
{
    const Case cases[] = {
        { "no secret field", R"([{"status":1,"name":"Ravi","mobile":"9000000000"}])",
            R"([{"status":1,"name":"Ravi","mobile":"9000000000"}])" },
        { "string value", R"({"vertoken":"abc123"})", R"({"vertoken":"<hidden>"})" },
        { "otp token", R"({"status":1,"TokenOpt":"9f8e","message":"sent"})",
            R"({"status":1,"TokenOpt":"<hidden>","message":"sent"})" },
        { "both in one record", R"([{"vertoken":"t1","TokenOpt":"o1","name":"A"}])",
            R"([{"vertoken":"<hidden>","TokenOpt":"<hidden>","name":"A"}])" },
        { "spacing and newlines", "{ \"vertoken\" :\n\t \"abc\" , \"a\":1}",
            "{ \"vertoken\" :\n\t \"<hidden>\" , \"a\":1}" },
        { "number", R"({"vertoken":12345,"a":1})", R"({"vertoken":<hidden>,"a":1})" },
        { "null", R"({"vertoken":null})", R"({"vertoken":<hidden>})" },
        { "empty string", R"({"vertoken":""})", R"({"vertoken":"<hidden>"})" },
        { "nested object", R"({"vertoken":{"a":"b","c":[1,{"d":2}]},"x":1})", R"({"vertoken":<hidden>,"x":1})" },
        { "brackets inside nested strings", R"({"TokenOpt":["]","}\""],"x":1})", R"({"TokenOpt":<hidden>,"x":1})" },
        { "escaped quote in value", R"({"vertoken":"ab\"cd","x":"y"})", R"({"vertoken":"<hidden>","x":"y"})" },
        { "value ends in a backslash", R"({"vertoken":"ab\\","x":"y"})", R"({"vertoken":"<hidden>","x":"y"})" },
        { "array of objects", R"([{"vertoken":"a"},{"vertoken":"b"}])",
            R"([{"vertoken":"<hidden>"},{"vertoken":"<hidden>"}])" },
        { "truncated string", R"({"vertoken":"abc)", R"({"vertoken":"<hidden>)" },
        { "truncated nested", R"({"vertoken":{"a":"b)", R"({"vertoken":<hidden>)" },
        { "inside other text", R"(Response: "vertoken":"abc" done)", R"(Response: "vertoken":"<hidden>" done)" },
        { "after a stray quote", R"(say "x "vertoken":"abc")", R"(say "x "vertoken":"<hidden>")" },
        { "reply encoded in a string", R"({"data":"{\"vertoken\":\"abc\",\"n\":1}"})",
            R"({"data":"{\"vertoken\":\"<hidden>\",\"n\":1}"})" },
        { "encoded value cut by its string", R"({"data":"{\"vertoken\":\"abc"})",
            R"({"data":"{\"vertoken\":\"<hidden>"})" },
        // The first field's value, "vertoken", is a secret value too, so the first name goes with it.
        { "key as a value before a field", R"("vertoken":"vertoken":"abc")", R"("<hidden>":"<hidden>":"<hidden>")" },
        { "name without colon is a value", R"(["vertoken","abc"])", R"(["vertoken","abc"])" },
        { "nothing after the colon", R"({"vertoken":)", R"({"vertoken":)" },
        { "names are case-sensitive", R"({"VerToken":"a","verToken":"b","tokenopt":"c"})",
            R"({"VerToken":"a","verToken":"b","tokenopt":"c"})" },
        { "longer names are other fields", R"({"myvertoken":"a","vertokens":"b","TokenOpt2":"c"})",
            R"({"myvertoken":"a","vertokens":"b","TokenOpt2":"c"})" },
        { "escaped quote before the name", R"({"m":"\"vertoken","x":"abc"})", R"({"m":"\"vertoken","x":"abc"})" },
        { "empty", "", "" },
        { "escaped letter in the name", R"({"vert\u006fken":"abc"})", R"({"vert\u006fken":"<hidden>"})" },
        { "every letter escaped, upper-case hex", R"({"\u0054\u006F\u006B\u0065\u006E\u004F\u0070\u0074":7})",
            R"({"\u0054\u006F\u006B\u0065\u006E\u004F\u0070\u0074":<hidden>})" },
        { "escaped name in an encoded reply", R"({"data":"{\"vert\\u006fken\":\"abc\"}"})",
            R"({"data":"{\"vert\\u006fken\":\"<hidden>\"}"})" },
        { "encoded reply escaping its escape", R"({"data":"{\"vert\u006fken\":\"abc\"}"})",
            R"({"data":"{\"vert\u006fken\":\"<hidden>\"}"})" },
        { "escaped name of another field", R"({"vert\u006fkens":"a","\u0076":"b"})",
            R"({"vert\u006fkens":"a","\u0076":"b"})" },
        { "malformed escapes are not names", R"({"vert\u006ken":"a","vertoke\n":"b","vertoken\":"c"})",
            R"({"vert\u006ken":"a","vertoke\n":"b","vertoken\":"c"})" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(redact_secrets(c.input), c.expected) << c.name;
}

// The stored token and a password the player typed, hidden under any key and however a reply spells them.
TEST(RedactSecrets, HidesSecretValuesWhereverTheyStand)
{
    const std::vector<std::string> values = { "tok-7f3a9c", "pa\"ss/w\u00f6rd" };
    const Case cases[] = {
        { "in a message", R"([{"status":1,"message":"your token tok-7f3a9c is ready"}])",
            R"([{"status":1,"message":"your token <hidden> is ready"}])" },
        { "under another key", R"({"token2":"tok-7f3a9c"})", R"({"token2":"<hidden>"})" },
        { "inside other text", "xtok-7f3a9cy and tok-7f3a9c", "x<hidden>y and <hidden>" },
        { "escaped by a JSON writer", R"({"m":"pa\"ss\/w\u00f6rd"})", R"({"m":"<hidden>"})" },
        { "escaped with upper-case hex", R"({"m":"pa\u0022ss/w\u00F6rd"})", R"({"m":"<hidden>"})" },
        { "every letter escaped", R"({"m":"\u0074\u006f\u006b-7f3a9c"})", R"({"m":"<hidden>"})" },
        { "in a reply encoded in a string", R"({"data":"{\"m\":\"pa\\\"ss\\/w\\u00f6rd\"}"})",
            R"({"data":"{\"m\":\"<hidden>\"}"})" },
        { "a secret field's value elsewhere", R"({"vertoken":"fresh-77","message":"welcome fresh-77"})",
            R"({"vertoken":"<hidden>","message":"welcome <hidden>"})" },
        { "an encoded secret field's value elsewhere", R"({"data":"{\"vertoken\":\"f\u00e9\"}","m":"f\u00e9"})",
            R"({"data":"{\"vertoken\":\"<hidden>\"}","m":"<hidden>"})" },
        { "a part of a value is no value", R"({"m":"tok-7f3a","n":"pa\"ss"})", R"({"m":"tok-7f3a","n":"pa\"ss"})" },
        { "escapes and no value", R"({"a":"b\\c\u00e9\ud83d\ude00\x"})", R"({"a":"b\\c\u00e9\ud83d\ude00\x"})" },
    };
    const std::vector<std::string> keys = secret_keys;
    // A value found in a secret field joins the given ones for that text, so fresh-77 is hidden in
    // the message as well. Only whole values count: tok-7f3a stays.
    for (const Case& c : cases)
        EXPECT_EQ(platform::log::redact_secrets(c.input, { keys, values }), c.expected) << c.name;
}

// Account numbers and UPI ids keep their last four characters; a character is a letter however it is written.
TEST(RedactSecrets, MasksPayoutDetails)
{
    // The stars match the hidden characters one for one: ravi@okaxis has 11, so 7 stars stand
    // before axis. With four characters or fewer nothing is left showing. An escape counts as one
    // character, and one among the last four keeps its spelling. An object has no last four
    // characters to keep, so it is hidden whole.
    const std::vector<std::string> masked = { "account", "upiid" };
    const Case cases[] = {
        { "a profile reply", R"([{"account":"123456789012","upiid":"ravi@okaxis","ifsccode":"SBIN0001234"}])",
            R"([{"account":"********9012","upiid":"*******axis","ifsccode":"SBIN0001234"}])" },
        { "a number", R"({"account":123456789012})", R"({"account":********9012})" },
        { "four characters or fewer", R"({"upiid":"0","account":"1234"})", R"({"upiid":"*","account":"****"})" },
        { "letters beyond ASCII", "{\"upiid\":\"\u0930\u093e\u092e\u0942@upi\"}", "{\"upiid\":\"****@upi\"}" },
        { "escapes count as one", R"({"upiid":"ravi\u0040ok\/axis"})", R"({"upiid":"********axis"})" },
        { "escapes among the last four", R"({"upiid":"ravi@ok\u0061xis"})", R"({"upiid":"*******\u0061xis"})" },
        { "in a reply encoded in a string", R"({"data":"{\"account\":\"123456789012\"}"})",
            R"({"data":"{\"account\":\"********9012\"}"})" },
        { "an object", R"({"account":{"n":"123456789012"}})", R"({"account":<hidden>})" },
        { "a secret inside a masked value", R"({"upiid":"tok-7f3a9c"})", R"({"upiid":"<hidden>"})" },
    };
    // Hiding goes before masking. If this value were only masked, its last four characters, 3a9c,
    // would still show.
    const std::vector<std::string> values = { "tok-7f3a9c" };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::log::redact_secrets(c.input, { secret_keys, values, masked }), c.expected) << c.name;
    }
}

// A long text keeps its start and says how many bytes it left out, and the cut never shows a part of a secret.
TEST(RedactSecrets, CutsLongTextsWithoutShowingAPartOfASecret)
{
    const std::vector<std::string> values = { "tok-7f3a9c" };
    const std::vector<std::string> masked = { "account" };
    struct CutCase {
        const char* name;
        std::string input;
        // Counted in bytes of the input, not of the redacted output.
        std::size_t longest;
        std::string expected;
    };
    // A cut that falls inside a secret moves to its end. In "abc tok-7f3a9c def" byte 8 lies
    // within the value, which ends at byte 14 of 18, so 4 bytes are left out. A cut inside a
    // character moves back instead: four two-byte letters cut at 3 keep 2 bytes and leave out 6.
    // Secret fields past the cut still count, so fresh-77 is hidden at the start though its field
    // comes later.
    const CutCase cases[] = {
        { "short enough", "0123456789", 10, "0123456789" },
        { "plain text", std::string(100, 'x'), 10, std::string(10, 'x') + " [90 bytes left out]" },
        { "not inside a character", "\u00e9\u00e9\u00e9\u00e9", 3, "\u00e9 [6 bytes left out]" },
        { "a secret value across the cut", "abc tok-7f3a9c def", 8, "abc <hidden> [4 bytes left out]" },
        { "an escaped secret value at the cut", R"(abc tok-7f3\u00619c def)", 8, "abc <hidden> [4 bytes left out]" },
        { "a secret field across the cut", R"({"vertoken":"abcdef"})", 15,
            R"({"vertoken":"<hidden> [2 bytes left out])" },
        { "a secret field past the cut", R"({"m":"fresh-77 and more","vertoken":"fresh-77"})", 16,
            R"({"m":"<hidden> a [31 bytes left out])" },
        { "a masked field across the cut", R"({"account":"123456789012"})", 15,
            R"({"account":"********9012 [2 bytes left out])" },
    };
    for (const CutCase& c : cases) {
        // The order matters: secret names, secret values, masked names, then the length. The first
        // three are all lists of strings and easy to swap by mistake.
        platform::log::Redaction redaction { secret_keys, values, masked, c.longest };
        EXPECT_EQ(platform::log::redact_secrets(c.input, redaction), c.expected) << c.name;
    }
}

// A text that names more secret values than a line is searched for goes whole.
TEST(RedactSecrets, ATextWithTooManySecretValuesIsHiddenWhole)
{
    std::string text = "[";
    // Makes 40 different values, t0 to t39, since repeats of one value would not test the limit.
    for (int i = 0; i < 40; ++i)
        text += R"({"vertoken":"t)" + std::to_string(i) + R"("},)";
    // The message repeats the last value outside a secret field. A search that merely stopped
    // taking in values at its limit could let t39 through here.
    text += R"({"message":"t39"}])";
    EXPECT_EQ(redact_secrets(text), "<hidden>");
}

// Each text repeats one awkward piece, such as a secret field whose bracket never closes. If every
// such field were read to the end of the text on its own, the work would grow with the square of
// the length.
TEST(RedactSecrets, StaysLinearOnAdversarialTexts)
{
    const std::string units[] = { R"("vertoken":)", R"("vertoken":[)", R"("vertoken":"vertoken":)", R"(\\\\\\\")",
        R"(\"vertoken\":{)", R"("vertoken)", R"("account":"\u0041)", R"(\\u005c\u0061a)", "aaaaaaaaab" };
    // Values no shorter than the marker, so that hiding them never makes a text longer.
    const std::vector<std::string> values = { std::string(40, 'a'), std::string(8, '\\'), "vertoken" };
    const std::vector<std::string> masked = { "account" };
    for (const std::string& unit : units) {
        std::string text;
        // Ends at 2,000,000 bytes or less than one unit beyond. At that length quadratic work
        // means some 4,000,000,000,000 steps, which can't fit in the time allowed below.
        while (text.size() < 2'000'000)
            text += unit;
        // A steady clock, so a change to the system time during the run can't distort the result.
        auto start = std::chrono::steady_clock::now();
        std::string out = platform::log::redact_secrets(text, { secret_keys, values, masked });
        auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_LT(elapsed, std::chrono::seconds(5)) << unit;
        // The output may pass the input by 16 bytes at most, twice the length of the marker, so
        // hiding can't make a log line swell.
        EXPECT_LE(out.size(), text.size() + 16) << unit;
    }
}

}
