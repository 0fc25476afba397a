// Fills records from JSON text in one pass of the parser: each value goes straight into the field that takes
// it; values no field takes are only checked for their shape.
#include "platform/json/Record.h"

#include <optional>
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

// Builds the parsed value of a type that reads itself from one, refusing a repeated key as the records do.
class DocumentBuilder {
public:
    bool null() { return put(nullptr); }
    bool boolean(bool value) { return put(value); }
    bool number_integer(std::int64_t value) { return put(value); }
    bool number_unsigned(std::uint64_t value) { return put(value); }
    bool number_float(double value) { return put(value); }
    bool string(std::string& value) { return put(std::move(value)); }
    bool start(Json::value_t type)
    {
        m_stack.push_back(place(type));
        return true;
    }
    bool end()
    {
        m_stack.pop_back();
        return true;
    }
    bool key(std::string& name)
    {
        auto& members = m_stack.back()->get_ref<Json::object_t&>();
        auto [slot, added] = members.emplace(std::move(name), nullptr);
        m_slot = &slot->second;
        return added;
    }
    // Whether the value is whole: its first value was a scalar, or its outermost object or array has closed.
    bool complete() const { return m_stack.empty(); }
    Json take() { return std::move(m_root); }

private:
    template<class Value>
    Json* place(Value&& value)
    {
        if (m_stack.empty()) {
            m_root = Json(std::forward<Value>(value));
            return &m_root;
        }
        Json& top = *m_stack.back();
        if (top.is_array()) {
            auto& elements = top.get_ref<Json::array_t&>();
            elements.emplace_back(std::forward<Value>(value));
            return &elements.back();
        }
        *m_slot = Json(std::forward<Value>(value));
        return m_slot;
    }

    template<class Value>
    bool put(Value&& value)
    {
        place(std::forward<Value>(value));
        return true;
    }

    Json m_root;
    Json* m_slot = nullptr;
    std::vector<Json*> m_stack;
};

// A path inside another: "data" and "[1].time" make "data[1].time".
std::string joined(const std::string& outer, const std::string& inner)
{
    if (inner.empty() || inner == "the top")
        return outer;
    if (outer.empty() || outer == "the top")
        return inner;
    return outer + (inner[0] == '[' ? "" : ".") + inner;
}

// Where the next value goes: a slot of a known type, or (type nullptr) nowhere.
struct Target {
    const SlotType* type;
    void* address;
};

class Reader {
public:
    Reader(const SlotType& type, void* out, std::string_view place = {}) : m_root { &type, out }, m_place(place) { }

    bool null() { return scalar({}); }
    bool boolean(bool value) { return scalar({ .kind = Scalar::Kind::boolean, .boolean = value }); }
    bool number_integer(std::int64_t value) { return scalar({ .kind = Scalar::Kind::integer, .integer = value }); }
    bool number_unsigned(std::uint64_t value)
    {
        return scalar({ .kind = Scalar::Kind::unsigned_integer, .unsigned_integer = value });
    }
    bool number_float(double value, const std::string& text)
    {
        return scalar({ .kind = Scalar::Kind::real, .real = value, .number_text = text });
    }
    bool string(std::string& value) { return scalar({ .kind = Scalar::Kind::text, .text = &value }); }
    bool binary(Json::binary_t&) { return shape_error("binary data"); }

    bool start_object(std::size_t) { return open(Json::value_t::object); }
    bool start_array(std::size_t) { return open(Json::value_t::array); }

    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string& name)
    {
        if (m_failed)
            return true;
        if (m_document) {
            if (!m_document->key(name))
                return shape_error("a key appears twice in one object");
            return true;
        }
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
        m_failed = true;
        m_error_where = "byte " + std::to_string(position);
        m_error_reason = reason_of(error);
        return false;
    }

    // Throws the first thing found wrong, if any.
    void check() const
    {
        if (m_failed)
            throw DecodeError(m_error_where, m_error_reason);
    }

private:
    struct Frame {
        const SlotType* type = nullptr; // nullptr: a value no field takes, read for its shape only
        void* address = nullptr;
        bool object = false;
        std::size_t count = 0;        // elements of an array, keys of an object, so far
        std::uint64_t seen = 0;       // the record's fields met so far, by position
        const Field* field = nullptr; // the field the current key names; nullptr: none
        KeySet others;                // keys of an object that no field takes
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
        if (m_document)
            return document_scalar(value);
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

    bool open(Json::value_t container)
    {
        if (m_failed)
            return true;
        if (m_document)
            return m_document->start(container);
        const bool object = container == Json::value_t::object;
        Target target = take_target();
        // A type that reads itself is still a record: it is given an object.
        if (target.type && target.type->from_document && object) {
            begin_document(target);
            return m_document->start(Json::value_t::object);
        }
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
        if (m_failed)
            return true;
        if (m_document) {
            m_document->end();
            if (m_document->complete())
                end_document();
            return true;
        }
        m_frames.pop_back();
        return true;
    }

    // A value of a type that reads itself is gathered whole, then handed to it.
    void begin_document(Target target)
    {
        m_document.emplace();
        m_document_target = target;
    }

    bool document_scalar(Scalar& value)
    {
        switch (value.kind) {
        case Scalar::Kind::null:
            m_document->null();
            break;
        case Scalar::Kind::boolean:
            m_document->boolean(value.boolean);
            break;
        case Scalar::Kind::integer:
            m_document->number_integer(value.integer);
            break;
        case Scalar::Kind::unsigned_integer:
            m_document->number_unsigned(value.unsigned_integer);
            break;
        case Scalar::Kind::real:
            m_document->number_float(value.real);
            break;
        case Scalar::Kind::text:
            m_document->string(*value.text);
            break;
        }
        if (m_document->complete())
            end_document();
        return true;
    }

    void end_document()
    {
        Json value = m_document->take();
        m_document.reset();
        try {
            m_document_target.type->from_document(value, m_document_target.address);
        } catch (const DecodeError& e) {
            m_failed = true;
            m_error_where = joined(path(Place::value), e.where());
            m_error_reason = e.reason();
        }
    }

    static const char* kind_name(Scalar::Kind kind)
    {
        switch (kind) {
        case Scalar::Kind::null:
            return "null";
        case Scalar::Kind::boolean:
            return "boolean";
        case Scalar::Kind::text:
            return "string";
        default:
            return "number";
        }
    }

    bool wrong_kind(const SlotType& type, const char* got)
    {
        return shape_error(std::string("expected ") + type.expected + ", got " + got);
    }

    bool repeated_key() { return shape_error("a key appears twice in one object", Place::object); }

    enum class Place { value, object };

    // Notes the first value not of its shape and reads on without filling anything, so that a text that is not
    // JSON further on still reports that instead.
    bool shape_error(const std::string& reason, Place place = Place::value)
    {
        m_failed = true;
        m_error_where = path(place);
        m_error_reason = reason;
        return true;
    }

    // The record positions and field names that lead to the current value, or to the current object.
    std::string path(Place place) const
    {
        std::string out(m_place);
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
    std::string_view m_place;
    std::vector<Frame> m_frames;
    std::optional<DocumentBuilder> m_document;
    Target m_document_target { nullptr, nullptr };
    bool m_failed = false;
    std::string m_error_where;
    std::string m_error_reason;
};

bool scalar_event(const Json& value, Reader& reader)
{
    switch (value.type()) {
    case Json::value_t::boolean:
        return reader.boolean(value.get<bool>());
    case Json::value_t::number_integer:
        return reader.number_integer(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
        return reader.number_unsigned(value.get<std::uint64_t>());
    case Json::value_t::number_float:
        return reader.number_float(value.get<double>(), {});
    case Json::value_t::string: {
        std::string text = value.get<std::string>();
        return reader.string(text);
    }
    default:
        return reader.null();
    }
}

// Gives the reader a parsed value's events in the order the parser would, without recursion.
void replay(const Json& root, Reader& reader)
{
    std::vector<std::pair<const Json*, Json::const_iterator>> open;
    auto enter = [&](const Json& value) {
        if (value.is_object()) {
            reader.start_object(value.size());
            open.emplace_back(&value, value.cbegin());
        } else if (value.is_array()) {
            reader.start_array(value.size());
            open.emplace_back(&value, value.cbegin());
        } else {
            scalar_event(value, reader);
        }
    };
    enter(root);
    while (!open.empty()) {
        auto [container, next] = open.back();
        if (next == container->cend()) {
            if (container->is_object())
                reader.end_object();
            else
                reader.end_array();
            open.pop_back();
            continue;
        }
        if (container->is_object()) {
            std::string name = next.key();
            reader.key(name);
        }
        ++open.back().second;
        enter(*next);
    }
}

}

void read_text(std::string_view text, const SlotType& type, void* out)
{
    Reader reader(type, out);
    Json::sax_parse(text, &reader, Json::input_format_t::json, true, false);
    reader.check();
}

void read_document(const Json& value, const SlotType& type, void* out, std::string_view place)
{
    Reader reader(type, out, place);
    replay(value, reader);
    reader.check();
}

}
