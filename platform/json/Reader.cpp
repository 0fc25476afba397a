// Fills records from JSON text in one pass of the parser: each value goes straight into the field that takes
// it; values no field takes are only checked for their shape.
#include "platform/json/Record.h"

#include <cstring>
#include <unordered_set>
#include <utility>

namespace platform::json {
namespace {

// The parser's error text without its prefix and without what it quotes of the text ("last read: '...'",
// "parsing '1e400'"); its wording before those is fixed.
std::string reason_of(const Json::exception& error)
{
    std::string_view text = error.what();
    if (auto bracket = text.find("] "); bracket != std::string_view::npos)
        text.remove_prefix(bracket + 2);
    if (text.starts_with("parse error")) {
        if (auto colon = text.find(": "); colon != std::string_view::npos)
            text.remove_prefix(colon + 2);
    }
    if (auto quoted = text.find("; last read: "); quoted != std::string_view::npos)
        text = text.substr(0, quoted);
    else if (auto quoted_value = text.find(" '"); quoted_value != std::string_view::npos && error.id != 101)
        text = text.substr(0, quoted_value);
    return std::string(text);
}

// The keys of one object that no field takes. Objects have few, so a list is searched until it grows long.
class KeySet {
public:
    // False when the object already had the key.
    bool add(std::string& key)
    {
        if (m_hashed.empty()) {
            for (const std::string& known : m_few) {
                if (known == key)
                    return false;
            }
            if (m_few.size() < few_limit) {
                m_few.push_back(std::move(key));
                return true;
            }
            m_hashed.insert(std::make_move_iterator(m_few.begin()), std::make_move_iterator(m_few.end()));
        }
        return m_hashed.insert(std::move(key)).second;
    }

private:
    static constexpr std::size_t few_limit = 16;
    std::vector<std::string> m_few;
    std::unordered_set<std::string> m_hashed;
};

// Where the next value goes: a slot of a known type, or (type nullptr) nowhere.
struct Target {
    const SlotType* type;
    void* address;
};

class Reader {
public:
    Reader(const SlotType& type, void* out)
        : m_root { &type, out }
    {
    }

    bool null() { return scalar({}); }
    bool boolean(bool value) { return scalar({ .kind = Scalar::Kind::boolean, .boolean = value }); }
    bool number_integer(std::int64_t value) { return scalar({ .kind = Scalar::Kind::integer, .integer = value }); }
    bool number_unsigned(std::uint64_t value)
    {
        return scalar({ .kind = Scalar::Kind::unsigned_integer, .unsigned_integer = value });
    }
    bool number_float(double value, const std::string&) { return scalar({ .kind = Scalar::Kind::real, .real = value }); }
    bool string(std::string& value) { return scalar({ .kind = Scalar::Kind::text, .text = &value }); }
    bool binary(Json::binary_t&) { return shape_error("binary data"); }

    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }

    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string& name)
    {
        if (m_failed)
            return true;
        Frame& frame = m_frames.back();
        ++frame.count;
        frame.field = nullptr;
        if (frame.type) {
            const FieldTable& table = frame.type->fields();
            for (std::size_t i = 0; i < table.size; ++i) {
                if (table.fields[i].name != name)
                    continue;
                std::uint64_t bit = std::uint64_t(1) << i;
                if (frame.seen & bit)
                    return repeated_key();
                frame.seen |= bit;
                frame.field = &table.fields[i];
                return true;
            }
        }
        if (!frame.others.add(name))
            return repeated_key();
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const Json::exception& error)
    {
        // The text not being JSON is the first thing wrong with it, whatever its values held before that.
        m_error = "at byte " + std::to_string(position) + ": " + reason_of(error);
        return false;
    }

    const std::string& error() const { return m_error; }

private:
    struct Frame {
        const SlotType* type = nullptr; // nullptr: a value no field takes, read for its shape only
        void* address = nullptr;
        bool object = false;
        std::size_t count = 0;      // elements of an array, keys of an object, so far
        std::uint64_t seen = 0;     // the record's fields met so far, by position
        const Field* field = nullptr; // the field the current key names; nullptr: none
        KeySet others;              // keys of an object that no field takes
    };

    // A value's place, taken when the value starts: an array's next element or the field of the key just read.
    Target take_target()
    {
        if (m_frames.empty())
            return std::exchange(m_root, Target { nullptr, nullptr });
        Frame& frame = m_frames.back();
        if (!frame.object) {
            ++frame.count;
            if (!frame.type)
                return { nullptr, nullptr };
            return { frame.type->element, frame.type->append(frame.address) };
        }
        if (!frame.field)
            return { nullptr, nullptr };
        return { frame.field->type, frame.field->address(frame.address) };
    }

    bool scalar(Scalar value)
    {
        if (m_failed)
            return true;
        bool in_record = !m_frames.empty() && m_frames.back().object;
        Target target = take_target();
        if (!target.type)
            return true;
        // A null field keeps its zero value.
        if (value.kind == Scalar::Kind::null && in_record)
            return true;
        if (!target.type->scalar)
            return wrong_kind(*target.type, kind_name(value.kind));
        switch (target.type->scalar(target.address, value)) {
        case Fill::done:
            return true;
        case Fill::wrong_kind:
            return wrong_kind(*target.type, kind_name(value.kind));
        case Fill::out_of_range:
            return shape_error("number out of range");
        }
        return true;
    }

    bool open(bool object)
    {
        if (m_failed)
            return true;
        Target target = take_target();
        bool takes = object ? target.type && target.type->fields : target.type && target.type->append;
        if (target.type && !takes)
            return wrong_kind(*target.type, object ? "object" : "array");
        Frame& frame = m_frames.emplace_back();
        frame.type = target.type;
        frame.address = target.address;
        frame.object = object;
        return true;
    }

    bool close()
    {
        if (!m_failed)
            m_frames.pop_back();
        return true;
    }

    static const char* kind_name(Scalar::Kind kind)
    {
        switch (kind) {
        case Scalar::Kind::null: return "null";
        case Scalar::Kind::boolean: return "boolean";
        case Scalar::Kind::text: return "string";
        default: return "number";
        }
    }

    bool wrong_kind(const SlotType& type, const char* got)
    {
        return shape_error(std::string("expected ") + type.expected + ", got " + got);
    }

    bool repeated_key()
    {
        return shape_error("a key appears twice in one object", Place::object);
    }

    enum class Place { value, object };

    // Notes the first value not of its shape and reads on without filling anything, so that a text that is not
    // JSON further on still reports that instead.
    bool shape_error(const std::string& reason, Place place = Place::value)
    {
        m_failed = true;
        m_error = "at " + path(place) + ": " + reason;
        return true;
    }

    // The record positions and field names that lead to the current value, or to the current object.
    std::string path(Place place) const
    {
        std::string out;
        std::size_t depth = m_frames.size() - (place == Place::object ? 1 : 0);
        for (std::size_t i = 0; i < depth; ++i) {
            const Frame& frame = m_frames[i];
            if (!frame.object)
                out += '[' + std::to_string(frame.count - 1) + ']';
            else if (frame.field)
                out += (out.empty() ? "" : ".") + std::string(frame.field->name);
            else
                out += (out.empty() ? "" : " ") + std::string("key ") + std::to_string(frame.count);
        }
        return out.empty() ? "the top" : out;
    }

    Target m_root;
    std::vector<Frame> m_frames;
    bool m_failed = false;
    std::string m_error;
};

}

void read_text(std::string_view text, const SlotType& type, void* out)
{
    Reader reader(type, out);
    bool parsed = Json::sax_parse(text, &reader, Json::input_format_t::json, true, true);
    if (!parsed || !reader.error().empty())
        throw DecodeError(reader.error().empty() ? std::string("at byte 0: not JSON") : reader.error());
}

}
