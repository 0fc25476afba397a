// Class-level values: what a fresh client puts back, and how each is reported.
#include "platform/app/ClassValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// Registers static values under probe names and checks them through the report of the shared
// class-value registry. The reset test writes to the statics directly, reads them through the
// report, then resets the registry and reads again. The order test reads only names, so it holds
// whether or not the other has run. Both lean on the registrations having been made before any
// test starts.
struct Values {
    static inline std::int32_t counter = 0;
    static inline std::vector<std::int32_t> table = { 1, 2 };
    static inline std::optional<std::string> notice;
    static inline std::string given = "http://127.0.0.1:8088/";
    static inline platform::Amount paid;
    static inline platform::Amount won;
};

std::vector<std::int32_t> table_start()
{
    // The reset test expects this same table, so it must change together with the member's
    // initialiser.
    return { 1, 2 };
}

// Objects at namespace scope in one file are constructed from top to bottom, so these lines set
// the order that the last test checks. Moving one breaks that test.
const platform::ClassValueRegistration counter_value("probe_counter", Values::counter);
const platform::ClassValueRegistration table_value("probe_table", Values::table, table_start);
const platform::ClassValueRegistration notice_value("probe_notice", Values::notice);
// The last argument makes a reset leave this value as it stands.
const platform::ClassValueRegistration given_value("probe_given", Values::given, platform::kept_value);
const platform::ClassValueRegistration amounts_value(
    "probe_amounts", { { "paid", Values::paid }, { "won", Values::won } });

TEST(ClassValues, AFreshClientHasEveryStartValueAndKeepsWhatItWasGiven)
{
    Values::counter = 7;
    Values::table = { 9 };
    Values::notice = "Session expired";
    Values::given = "https://matka.example/";
    Values::paid = platform::Amount::of_rupees(250);
    // 98,765,433 paise are 987,654 rupees and 33 paise, reported as 987654.33, while the whole 250
    // rupees carry no decimals.
    Values::won = platform::Amount::of_paise(98765433);
    nlohmann::ordered_json changed = platform::ClassValues::instance().report();
    EXPECT_EQ(changed["probe_counter"], 7);
    EXPECT_EQ(changed["probe_table"], nlohmann::ordered_json({ 9 }));
    EXPECT_EQ(changed["probe_notice"], "Session expired");
    EXPECT_EQ(changed["probe_amounts"].dump(), R"({"paid":250,"won":987654.33})")
        << "amounts read as records write them";

    platform::ClassValues::instance().reset_all();
    nlohmann::ordered_json fresh = platform::ClassValues::instance().report();
    EXPECT_EQ(fresh["probe_counter"], 0);
    EXPECT_EQ(fresh["probe_table"], nlohmann::ordered_json({ 1, 2 }));
    EXPECT_TRUE(fresh["probe_notice"].is_null()) << "an empty optional reads as null";
    EXPECT_EQ(fresh["probe_given"], "https://matka.example/");
    EXPECT_EQ(fresh["probe_amounts"].dump(), R"({"paid":0,"won":0})");
}

TEST(ClassValues, AreReportedInTheOrderTheyRegistered)
{
    const nlohmann::ordered_json report = platform::ClassValues::instance().report();
    std::vector<std::string> names;
    for (auto& [name, value] : report.items())
        names.push_back(name);
    // A missing name gives names.size(), so the last comparison proves the amounts were found, and
    // the chain before it proves the same of the others.
    auto at = [&](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    EXPECT_LT(at("probe_counter"), at("probe_table"));
    EXPECT_LT(at("probe_table"), at("probe_notice"));
    EXPECT_LT(at("probe_notice"), at("probe_given"));
    EXPECT_LT(at("probe_given"), at("probe_amounts"));
    EXPECT_LT(at("probe_amounts"), static_cast<std::ptrdiff_t>(names.size()));
}

}
