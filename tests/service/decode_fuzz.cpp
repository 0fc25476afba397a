// Fuzzes reply decoding into every reply record type, as an array reply and as an object reply: it must never
// fault (AddressSanitizer, UndefinedBehaviorSanitizer: out-of-range numbers), must accept only a text that is one
// JSON value without repeated keys, must never quote the text in an error, and what it decodes must write and
// decode back to the same text.
#include "platform/json/Record.h"
#include "service/JsonHelper.h"
#include "tests/service/ReplyRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

constexpr std::string_view secret = "Qz9SECRETq7";

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Whether the text is one JSON value in which no object repeats a key, by the library's own parser: it keeps one
// of repeated keys, so a repeat shows as an object with fewer members than keys read for it.
bool one_value_without_repeats(std::string_view text)
{
    using Json = platform::json::Json;
    std::vector<std::size_t> keys;
    bool repeated = false;
    auto value = Json::parse(
        text,
        [&](int, Json::parse_event_t event, Json& parsed) {
            if (event == Json::parse_event_t::object_start)
                keys.push_back(0);
            else if (event == Json::parse_event_t::key)
                ++keys.back();
            else if (event == Json::parse_event_t::object_end) {
                repeated |= parsed.size() != keys.back();
                keys.pop_back();
            }
            return true;
        },
        false);
    return !value.is_discarded() && !repeated;
}

// A record that reads itself from the parsed value may have no writer.
template<class T>
concept Writable = requires(platform::json::OrderedJson& object, const T& record)
{
    to_record(object, record);
};

template<class T>
void try_decoding(std::string_view text, bool accepted_by_library)
{
    try {
        auto records = JsonHelper::FromJson<T>(text);
        check(accepted_by_library);
        if constexpr (Writable<T>) {
            std::string written = platform::json::write_value(records).dump();
            check(platform::json::write_value(JsonHelper::FromJson<T>(written)).dump() == written);
        }
    } catch (const platform::json::DecodeError& e) {
        if (text.find(secret) != std::string_view::npos)
            check(std::string_view(e.what()).find(secret) == std::string_view::npos);
    }
    try {
        T record = platform::json::read<T>(text);
        check(accepted_by_library);
        if constexpr (Writable<T>) {
            std::string written = platform::json::write(record);
            check(platform::json::write(platform::json::read<T>(written)) == written);
        }
    } catch (const platform::json::DecodeError& e) {
        if (text.find(secret) != std::string_view::npos)
            check(std::string_view(e.what()).find(secret) == std::string_view::npos);
    }
}

}

template<class... Records>
void try_each(std::string_view text, bool accepted_by_library, std::tuple<Records...>*)
{
    (try_decoding<Records>(text, accepted_by_library), ...);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try_each(text, one_value_without_repeats(text), static_cast<service_test::ReplyRecords*>(nullptr));
    return 0;
}
