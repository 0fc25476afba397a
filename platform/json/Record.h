// Plain records read from and written to JSON.
//
// Reading follows the service's rules: keys match field names exactly, case included; keys a record lacks are
// ignored; a field whose key is absent (or null) keeps its zero value; numbers are read into the field's own type,
// and one that does not fit it is a decode error, as is a value of the wrong kind. Writing keeps the declared
// field order and writes each float as the shortest text that reads back as the same float.
//
//     struct ResponseData { std::int32_t status = 0; std::string TokenOpt; std::string message; };
//     MATKA_RECORD(ResponseData, status, TokenOpt, message)
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace platform::json {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template<class T>
struct is_vector : std::false_type { };
template<class T>
struct is_vector<std::vector<T>> : std::true_type { };

template<class T>
void read_value(const Json& value, const char* key, T& out);

template<class T>
void read_field(const Json& object, const char* key, T& out)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return;
    read_value(*it, key, out);
}

template<class T>
void read_value(const Json& value, const char* key, T& out)
{
    auto wrong = [&](const char* expected) {
        return DecodeError(std::string("field \"") + key + "\": expected " + expected + ", got " + value.type_name());
    };
    if constexpr (std::is_same_v<T, std::string>) {
        if (!value.is_string())
            throw wrong("text");
        out = value.get<std::string>();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!value.is_boolean())
            throw wrong("a boolean");
        out = value.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        if (!value.is_number())
            throw wrong("a number");
        if (value.is_number_float()) {
            double d = value.get<double>();
            if (!std::isfinite(d) || d < double(std::numeric_limits<T>::min()) || d >= double(std::numeric_limits<T>::max()) + 1.0)
                throw DecodeError(std::string("field \"") + key + "\": number out of range");
            out = static_cast<T>(d);
        } else if (value.is_number_unsigned()) {
            auto u = value.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
                throw DecodeError(std::string("field \"") + key + "\": number out of range");
            out = static_cast<T>(u);
        } else {
            auto i = value.get<std::int64_t>();
            if (i < std::numeric_limits<T>::min() || i > std::numeric_limits<T>::max())
                throw DecodeError(std::string("field \"") + key + "\": number out of range");
            out = static_cast<T>(i);
        }
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!value.is_number())
            throw wrong("a number");
        out = static_cast<T>(value.get<double>());
    } else if constexpr (is_vector<T>::value) {
        if (!value.is_array())
            throw wrong("an array");
        out.clear();
        out.reserve(value.size());
        for (auto& element : value) {
            typename T::value_type item {};
            read_value(element, key, item);
            out.push_back(std::move(item));
        }
    } else {
        if (!value.is_object())
            throw wrong("an object");
        out = T {};
        from_record(value, out);
    }
}

// The shortest decimal text that reads back as the same 32-bit float: 250 gives "250", 99.5 gives "99.5".
// Amounts stay in plain notation (100000 gives "100000", not "1e+05"); only values far outside any amount
// take an exponent.
inline std::string float_text(float value)
{
    char buffer[64];
    float magnitude = std::fabs(value);
    bool plain = value == 0 || (magnitude >= 1e-5f && magnitude < 1e16f);
    auto result = plain ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                        : std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

template<class T>
OrderedJson write_value(const T& value)
{
    if constexpr (std::is_floating_point_v<T>) {
        // Stored as the double the shortest text denotes, so the writer prints that text and not the float's
        // binary expansion; whole values print without a fraction.
        float f = static_cast<float>(value);
        if (std::isfinite(f) && f == std::trunc(f) && std::fabs(f) < 9.0e15f)
            return OrderedJson(static_cast<std::int64_t>(f));
        return OrderedJson(std::stod(float_text(f)));
    } else if constexpr (is_vector<T>::value) {
        OrderedJson array = OrderedJson::array();
        for (auto& element : value)
            array.push_back(write_value(element));
        return array;
    } else if constexpr (std::is_same_v<T, std::string> || std::is_arithmetic_v<T>) {
        return OrderedJson(value);
    } else {
        OrderedJson object = OrderedJson::object();
        to_record(object, value);
        return object;
    }
}

// Compact JSON text of a record, fields in declared order. Text that is not valid UTF-8 is written with
// replacement characters rather than failing the whole record.
template<class T>
std::string write(const T& record)
{
    return write_value(record).dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

// Reads one record from JSON text; throws DecodeError when the text is not JSON or not of the record's shape.
template<class T>
T read(const std::string& text)
{
    Json document;
    try {
        document = Json::parse(text);
    } catch (const Json::exception& e) {
        throw DecodeError(std::string("not JSON: ") + e.what());
    }
    T record {};
    read_value(document, "(root)", record);
    return record;
}

}

#define MATKA_JSON_READ_FIELD(field) ::platform::json::read_field(object, #field, record.field);
#define MATKA_JSON_WRITE_FIELD(field) object[#field] = ::platform::json::write_value(record.field);

// Declares how a plain record is read and written; list every field in declared order.
#define MATKA_RECORD(Type, ...)                                                                     \
    inline void from_record(const ::platform::json::Json& object, Type& record)                     \
    {                                                                                               \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(MATKA_JSON_READ_FIELD, __VA_ARGS__))               \
    }                                                                                               \
    inline void to_record(::platform::json::OrderedJson& object, const Type& record)                \
    {                                                                                               \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(MATKA_JSON_WRITE_FIELD, __VA_ARGS__))              \
    }
