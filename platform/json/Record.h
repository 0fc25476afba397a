// Plain records read from and written to JSON.
//
// Reading follows the service's rules: keys match field names exactly, case included; keys a record lacks are
// ignored; a field whose key is absent (or null) keeps its zero value; numbers are read into the field's own type,
// and one that does not fit it is a decode error (floats included), as is a value of the wrong kind. Writing keeps the declared
// field order and writes each float as the shortest text that reads back as the same float.
//
//     struct ResponseData { std::int32_t status = 0; std::string TokenOpt; std::string message; };
//     MATKA_RECORD(ResponseData, status, TokenOpt, message)
#pragma once

#include "platform/json/Parse.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform::json {

// A value that is not of its field's shape, with the path to it from the value being read: ".data[0].amount".
class FieldError : public DecodeError {
public:
    FieldError(std::string path, const std::string& reason)
        : DecodeError("at " + shown(path) + ": " + reason)
        , m_path(std::move(path))
        , m_reason(reason)
    {
    }
    FieldError within(const std::string& step) const { return FieldError(step + m_path, m_reason); }

private:
    static std::string shown(const std::string& path)
    {
        if (path.empty())
            return "the top";
        return path[0] == '.' ? path.substr(1) : path;
    }

    std::string m_path;
    std::string m_reason;
};

template<class T>
struct is_vector : std::false_type { };
template<class T>
struct is_vector<std::vector<T>> : std::true_type { };

template<class T>
void read_value(const Json& value, T& out);

template<class T>
void read_field(const Json& object, const char* key, T& out)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return;
    try {
        read_value(*it, out);
    } catch (const FieldError& e) {
        throw e.within(std::string(".") + key);
    }
}

// A whole number into an integer field of type T; a number outside T's range is refused, never wrapped.
template<class T>
T whole_number(const Json& value)
{
    if (value.is_number_float()) {
        double d = value.get<double>();
        if (!std::isfinite(d) || d < double(std::numeric_limits<T>::min()) || d >= double(std::numeric_limits<T>::max()) + 1.0)
            throw FieldError("", "number out of range");
        return static_cast<T>(d);
    }
    if (value.is_number_unsigned()) {
        auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
            throw FieldError("", "number out of range");
        return static_cast<T>(u);
    }
    auto i = value.get<std::int64_t>();
    if (i < std::numeric_limits<T>::min() || i > std::numeric_limits<T>::max())
        throw FieldError("", "number out of range");
    return static_cast<T>(i);
}

// A number into a float field. One that rounds beyond the type's largest finite value would become infinity (and
// converting it is undefined), so it is refused like an integer out of range; one that rounds to that largest
// value (its shortest text, 3.4028235e+38 for a float, lies just above it) is that value.
template<class T>
T real_number(const Json& value)
{
    using Limits = std::numeric_limits<T>;
    constexpr double largest = double(Limits::max());
    const double half_step = std::ldexp(1.0, Limits::max_exponent - Limits::digits - 1);
    double d = value.get<double>();
    if (!std::isfinite(d) || std::fabs(d) >= largest + half_step)
        throw FieldError("", "number out of range");
    if (std::fabs(d) > largest)
        return static_cast<T>(std::copysign(largest, d));
    return static_cast<T>(d);
}

template<class T>
void read_value(const Json& value, T& out)
{
    auto wrong = [&](const char* expected) {
        return FieldError("", std::string("expected ") + expected + ", got " + value.type_name());
    };
    if constexpr (std::is_same_v<T, std::string>) {
        if (!value.is_string())
            throw wrong("text");
        out = value.get_ref<const std::string&>();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!value.is_boolean())
            throw wrong("a boolean");
        out = value.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        if (!value.is_number())
            throw wrong("a number");
        out = whole_number<T>(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!value.is_number())
            throw wrong("a number");
        out = real_number<T>(value);
    } else if constexpr (is_vector<T>::value) {
        if (!value.is_array())
            throw wrong("an array");
        out.clear();
        out.reserve(value.size());
        std::size_t index = 0;
        for (auto& element : value) {
            try {
                read_value(element, out.emplace_back());
            } catch (const FieldError& e) {
                throw e.within("[" + std::to_string(index) + "]");
            }
            ++index;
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

// Reads one record from JSON text; throws DecodeError when the text is not one JSON value, repeats a key in an
// object or is not of the record's shape.
template<class T>
T read(std::string_view text)
{
    T record {};
    read_value(parse(text), record);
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
