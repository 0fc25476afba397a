// Plain records read from and written to JSON.
//
// Reading follows the service's rules: keys match field names exactly, case included; keys a record lacks are
// ignored; a field whose key is absent (or null) keeps its zero value; numbers are read into the field's own type,
// and one that does not fit it is a decode error (floats included), as is a value of the wrong kind. An amount
// field is read from the number's decimal text, or from a string that spells one, to the nearest paisa. The text
// must be one JSON value by itself, and an object in it may not hold a key twice (the value a reader would keep
// could be either). Records are filled as the text is parsed, with no document in between. Writing keeps the
// declared field order and writes each float as the shortest text that reads back as the same float.
//
// A record whose reading is not field by field declares `void from_record(const Json&, Record&)` instead of
// MATKA_RECORD's reading: it is given the whole parsed value and may call read_value for its fields.
//
//     struct ResponseData { std::int32_t status = 0; std::string TokenOpt; std::string message; };
//     MATKA_RECORD(ResponseData, status, TokenOpt, message)
#pragma once

#include "platform/money/Amount.h"
#include "platform/sys/NumberText.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform::json {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// A text that is not JSON, or a value not of its record's shape. The message names the place (a byte offset, or
// the path of record positions and field names) and the reason; never a piece of the text, which may hold a token.
class DecodeError : public std::runtime_error {
public:
    explicit DecodeError(const std::string& reason) : std::runtime_error(reason), m_reason(reason) { }
    DecodeError(std::string where, std::string reason)
        : std::runtime_error("at " + where + ": " + reason), m_where(std::move(where)), m_reason(std::move(reason))
    { }
    // The place ("[1].status", "byte 12", "the top"), empty when the error names none.
    const std::string& where() const { return m_where; }
    const std::string& reason() const { return m_reason; }

private:
    std::string m_where;
    std::string m_reason;
};

// A scalar the parser met, on its way into a field.
struct Scalar {
    enum class Kind { null, boolean, integer, unsigned_integer, real, text };
    Kind kind = Kind::null;
    bool boolean = false;
    std::int64_t integer = 0;
    std::uint64_t unsigned_integer = 0;
    double real = 0;
    std::string* text = nullptr;
    std::string_view number_text {}; // a real as the text wrote it; empty when it comes from a parsed value
};

enum class Fill { done, wrong_kind, out_of_range };

struct SlotType;

// One field of a record: its key, how its value is read, and where it lies in a record.
struct Field {
    std::string_view name;
    const SlotType* type;
    void* (*address)(void* record);
};

struct FieldTable {
    const Field* fields;
    std::size_t size;
};

// How a value of one C++ type is read: a scalar, a record (fields), an array (element, append), or a type that
// reads itself from a whole JSON value (from_document: its own from_record over the value).
struct SlotType {
    const char* expected; // what the value must be, for errors: "a number", "an object", ...
    Fill (*scalar)(void* address, Scalar& value);
    const FieldTable& (*fields)();
    const SlotType* element;
    void* (*append)(void* vector); // a new last element, its address
    void (*from_document)(const Json& value, void* address);
};

template<class T>
struct is_vector : std::false_type { };
template<class T>
struct is_vector<std::vector<T>> : std::true_type { };

// A whole number into an integer field of type T; a number outside T's range is refused, never wrapped. A float
// with a fraction loses it.
template<class T>
Fill whole_number(const Scalar& value, T& out)
{
    using Limits = std::numeric_limits<T>;
    switch (value.kind) {
    case Scalar::Kind::integer:
        if (value.integer < std::int64_t(Limits::min())
            || (value.integer > 0 && std::uint64_t(value.integer) > std::uint64_t(Limits::max())))
            return Fill::out_of_range;
        out = static_cast<T>(value.integer);
        return Fill::done;
    case Scalar::Kind::unsigned_integer:
        if (value.unsigned_integer > static_cast<std::uint64_t>(Limits::max()))
            return Fill::out_of_range;
        out = static_cast<T>(value.unsigned_integer);
        return Fill::done;
    case Scalar::Kind::real:
        if (!std::isfinite(value.real) || value.real < double(Limits::min())
            || value.real >= double(Limits::max()) + 1.0)
            return Fill::out_of_range;
        out = static_cast<T>(value.real);
        return Fill::done;
    default:
        return Fill::wrong_kind;
    }
}

// A number into a float field. One that rounds beyond the type's largest finite value would become infinity (and
// converting it is undefined), so it is refused like an integer out of range; one that rounds to that largest
// value (its shortest text, 3.4028235e+38 for a float, lies just above it) is that value.
template<class T>
Fill real_number(const Scalar& value, T& out)
{
    using Limits = std::numeric_limits<T>;
    double d = 0;
    switch (value.kind) {
    case Scalar::Kind::integer:
        d = double(value.integer);
        break;
    case Scalar::Kind::unsigned_integer:
        d = double(value.unsigned_integer);
        break;
    case Scalar::Kind::real:
        d = value.real;
        break;
    default:
        return Fill::wrong_kind;
    }
    constexpr double largest = double(Limits::max());
    const double half_step = std::ldexp(1.0, Limits::max_exponent - Limits::digits - 1);
    if (!std::isfinite(d) || std::fabs(d) >= largest + half_step)
        return Fill::out_of_range;
    out = static_cast<T>(std::fabs(d) > largest ? std::copysign(largest, d) : d);
    return Fill::done;
}

// A number, or a string that spells one, into an amount: from its decimal text, so that no binary rounding
// comes between the service's figure and the paise. One beyond the largest amount is out of range.
inline Fill amount_value(const Scalar& value, Amount& out)
{
    std::optional<Amount> amount;
    switch (value.kind) {
    case Scalar::Kind::integer:
        if (value.integer < -Amount::largest_paise / 100 || value.integer > Amount::largest_paise / 100)
            return Fill::out_of_range;
        out = Amount::of_rupees(value.integer);
        return Fill::done;
    case Scalar::Kind::unsigned_integer:
        if (value.unsigned_integer > static_cast<std::uint64_t>(Amount::largest_paise / 100))
            return Fill::out_of_range;
        out = Amount::of_rupees(static_cast<std::int64_t>(value.unsigned_integer));
        return Fill::done;
    case Scalar::Kind::real:
        amount = value.number_text.empty() ? Amount::nearest(value.real) : Amount::read_nearest(value.number_text);
        if (!amount)
            return Fill::out_of_range;
        out = *amount;
        return Fill::done;
    case Scalar::Kind::text:
        amount = Amount::read_nearest(*value.text);
        if (!amount)
            return Fill::wrong_kind;
        out = *amount;
        return Fill::done;
    default:
        return Fill::wrong_kind;
    }
}

template<class T>
Fill fill_scalar(void* address, Scalar& value)
{
    T& out = *static_cast<T*>(address);
    if constexpr (std::is_same_v<T, Amount>) {
        return amount_value(value, out);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (value.kind != Scalar::Kind::text)
            return Fill::wrong_kind;
        out = std::move(*value.text);
        return Fill::done;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (value.kind != Scalar::Kind::boolean)
            return Fill::wrong_kind;
        out = value.boolean;
        return Fill::done;
    } else if constexpr (std::is_integral_v<T>) {
        return whole_number(value, out);
    } else {
        return real_number(value, out);
    }
}

template<class T>
const FieldTable& fields_of()
{
    return record_fields(static_cast<const T*>(nullptr));
}

template<class T>
void* append_to(void* vector)
{
    return &static_cast<T*>(vector)->emplace_back();
}

template<class T>
void read_by_record_function(const Json& value, void* address)
{
    from_record(value, *static_cast<T*>(address));
}

// A record declared with MATKA_RECORD, read field by field as the text is parsed.
template<class T>
concept FieldRecord = requires(const T* record)
{
    record_fields(record);
};

template<class T>
struct SlotTypeOf;

template<class T>
inline constexpr SlotType slot_type = SlotTypeOf<T>::value;

template<class T>
struct SlotTypeOf {
    static constexpr SlotType make()
    {
        if constexpr (std::is_same_v<T, std::string>)
            return { "text", &fill_scalar<T>, nullptr, nullptr, nullptr, nullptr };
        else if constexpr (std::is_same_v<T, bool>)
            return { "a boolean", &fill_scalar<T>, nullptr, nullptr, nullptr, nullptr };
        else if constexpr (std::is_arithmetic_v<T>)
            return { "a number", &fill_scalar<T>, nullptr, nullptr, nullptr, nullptr };
        else if constexpr (std::is_same_v<T, Amount>)
            return { "an amount", &fill_scalar<T>, nullptr, nullptr, nullptr, nullptr };
        else if constexpr (is_vector<T>::value)
            return { "an array", nullptr, nullptr, &slot_type<typename T::value_type>, &append_to<T>, nullptr };
        else if constexpr (FieldRecord<T>)
            return { "an object", nullptr, &fields_of<T>, nullptr, nullptr, nullptr };
        else
            return { "an object", nullptr, nullptr, nullptr, nullptr, &read_by_record_function<T> };
    }
    static constexpr SlotType value = make();
};

// Fills out, a value of the given type, from text; throws DecodeError.
void read_text(std::string_view text, const SlotType& type, void* out);
// The same from a value already parsed; errors name their place from `place` on (a field's name).
void read_document(const Json& value, const SlotType& type, void* out, std::string_view place);

// For a record that reads itself (its own from_record over the parsed value): reads the value of its field
// `key` into out by the same rules.
template<class T>
void read_value(const Json& value, const char* key, T& out)
{
    read_document(value, slot_type<T>, &out, key);
}

// Reads one record (or an array of records, or any readable value) from JSON text; throws DecodeError.
template<class T>
void read_into(std::string_view text, T& out)
{
    read_text(text, slot_type<T>, &out);
}

template<class T>
T read(std::string_view text)
{
    T record {};
    read_into(text, record);
    return record;
}

// The shortest decimal text that reads back as the same 32-bit float: 250 gives "250", 99.5 gives "99.5".
// Amounts stay in plain notation (100000 gives "100000", not "1e+05"); only values far outside any amount
// take an exponent.
inline std::string float_text(float value)
{
    return platform::shortest_float_text(value);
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
    } else if constexpr (std::is_same_v<T, Amount>) {
        // A whole amount as an integer; one with paise as the double nearest it, which prints as its own text.
        if (value.paise() % 100 == 0)
            return OrderedJson(value.paise() / 100);
        return OrderedJson(value.to_double());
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

}

#define MATKA_JSON_FIELD(field)                                                                                        \
    ::platform::json::Field { #field, &::platform::json::slot_type<decltype(Record::field)>,                           \
        [](void* record) -> void* { return &static_cast<Record*>(record)->field; } },
#define MATKA_JSON_WRITE_FIELD(field) object[#field] = ::platform::json::write_value(record.field);

// Declares how a plain record is read and written; list every field in declared order.
#define MATKA_RECORD(Type, ...)                                                                                        \
    inline const ::platform::json::FieldTable& record_fields(const Type*)                                              \
    {                                                                                                                  \
        using Record = Type;                                                                                           \
        static constexpr ::platform::json::Field fields[]                                                              \
            = { NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(MATKA_JSON_FIELD, __VA_ARGS__)) };                            \
        static_assert(std::size(fields) <= 64, "a record reads at most 64 fields");                                    \
        static constexpr ::platform::json::FieldTable table { fields, std::size(fields) };                             \
        return table;                                                                                                  \
    }                                                                                                                  \
    inline void to_record(::platform::json::OrderedJson& object, const Type& record)                                   \
    {                                                                                                                  \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(MATKA_JSON_WRITE_FIELD, __VA_ARGS__))                                 \
    }
