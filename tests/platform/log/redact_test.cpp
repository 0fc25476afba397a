// Redaction of secret JSON fields in texts bound for the log.
#include "platform/log/Redact.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The reply fields the service names secret.
const std::vector<std::string> secret_keys = { "vertoken", "TokenOpt" };

// Fixes the key list, so each test passes only the text. The call inside must keep its
// platform::log qualification: an unqualified name would find this one-argument function first and
// would not compile with two arguments.
std::string redact_secrets(std::string_view text)
{
    return platform::log::redact_secrets(text, secret_keys);
}

// The expected text is the whole output, so a case also fails when anything outside the hidden
// value changes, such as spacing, quotes or neighbouring fields.
struct Case {
    const char* name;
    std::string input;
    std::string expected;
};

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
        { "key as a value before a field", R"("vertoken":"vertoken":"abc")", R"("vertoken":"<hidden>":"<hidden>")" },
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
    // A mismatch does not stop the loop, so one run reports each failing case by its name.
    for (const Case& c : cases)
        EXPECT_EQ(redact_secrets(c.input), c.expected) << c.name;
}

// Each unit is repeated into one long text that tempts a scanner to start over at every key. The
// unit "vertoken":[ has 12 characters, so it opens about 166,667 arrays that never close; looking
// for the end of each one separately would take quadratic time.
TEST(RedactSecrets, StaysLinearOnAdversarialTexts)
{
    const std::string units[] = { R"("vertoken":)", R"("vertoken":[)", R"("vertoken":"vertoken":)", R"(\\\\\\\")",
        R"(\"vertoken\":{)", R"("vertoken)" };
    for (const std::string& unit : units) {
        std::string text;
        // The text ends up at least 2,000,000 characters long and overshoots by less than one
        // unit.
        while (text.size() < 2'000'000)
            text += unit;
        auto start = std::chrono::steady_clock::now();
        std::string out = redact_secrets(text);
        auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_LT(elapsed, std::chrono::seconds(5)) << unit;
        // The marker has 8 characters, as many as vertoken, so hiding a key that stands as a value
        // leaves the length unchanged. The allowance of 16 covers two more markers, not growth
        // with each repetition.
        EXPECT_LE(out.size(), text.size() + 16) << unit;
    }
}

}
