// Reading a reply text into a JSON value, stricter than the JSON library's own parse: an object that holds a key
// twice is refused (the library would keep the last one, so a reply could overwrite its own fields), and an error
// says where and why without quoting the text, which may hold a token.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::json {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// A text or a value that is not of the record's shape. The message names the place (a byte offset, or the path
// of record positions and field names) and the reason; never a piece of the reply.
class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {

// The library's error text without its prefix and without what it quotes of the input ("last read: '...'",
// "parsing '1e400'"). Its own wording before those is fixed text.
inline std::string reason_of(const nlohmann::json::exception& error)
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

// Builds the value as the library's own parser does, refusing a repeated key. Each open array or object keeps
// a count of its elements or keys, so that an error can say where it is.
class StrictBuilder {
public:
    explicit StrictBuilder(Json& root)
        : m_root(root)
    {
    }

    bool null() { return put(nullptr); }
    bool boolean(bool value) { return put(value); }
    bool number_integer(Json::number_integer_t value) { return put(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return put(value); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return put(value); }
    bool string(Json::string_t& value) { return put(std::move(value)); }
    bool binary(Json::binary_t& value) { return put(std::move(value)); }

    bool start_object(std::size_t) { return open(Json::value_t::object); }
    bool start_array(std::size_t) { return open(Json::value_t::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(Json::string_t& name)
    {
        auto& members = m_stack.back().value->get_ref<Json::object_t&>();
        ++m_stack.back().count;
        auto [slot, added] = members.emplace(std::move(name), nullptr);
        if (!added) {
            m_error = "at " + where() + ": a key appears twice in one object";
            return false;
        }
        m_slot = &slot->second;
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::json::exception& error)
    {
        m_error = "at byte " + std::to_string(position) + ": " + reason_of(error);
        return false;
    }

    const std::string& error() const { return m_error; }

private:
    struct Level {
        Json* value;
        std::size_t count; // elements of an array, keys of an object, so far
    };

    // Where the value being read lies: "[2] key 3" is the third key of the object that is element 2.
    std::string where() const
    {
        std::string path;
        for (const Level& level : m_stack) {
            if (!path.empty())
                path += ' ';
            if (level.value->is_array())
                path += '[' + std::to_string(level.count - 1) + ']';
            else
                path += "key " + std::to_string(level.count);
        }
        return path.empty() ? "the top" : path;
    }

    template<class Value>
    Json* place(Value&& value)
    {
        if (m_stack.empty()) {
            m_root = Json(std::forward<Value>(value));
            return &m_root;
        }
        Level& top = m_stack.back();
        if (top.value->is_array()) {
            ++top.count;
            auto& elements = top.value->get_ref<Json::array_t&>();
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

    bool open(Json::value_t type)
    {
        Json* value = place(type);
        m_stack.push_back({ value, 0 });
        return true;
    }

    bool close()
    {
        m_stack.pop_back();
        return true;
    }

    Json& m_root;
    Json* m_slot = nullptr;
    std::vector<Level> m_stack;
    std::string m_error;
};

}

// The JSON value that text holds by itself; throws DecodeError when it is not one JSON value (trailing text
// included) or when an object in it repeats a key.
inline Json parse(std::string_view text)
{
    Json root;
    detail::StrictBuilder builder(root);
    if (!Json::sax_parse(text, &builder, Json::input_format_t::json, true, true))
        throw DecodeError(builder.error().empty() ? std::string("not JSON") : builder.error());
    return root;
}

}
