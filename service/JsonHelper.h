// JsonHelper: decodes a reply that is a JSON array as if it were the object {"Items": reply}.
#pragma once

#include "platform/json/Record.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class JsonHelper {
public:
    template<class T>
    struct Wrapper {
        std::vector<T> Items;
    };

    // The records of an array reply; "[]" gives none. The reply is read as a JSON value on its own first, so a
    // text that only becomes JSON inside the wrapper (`[], "Items": [...]`) is refused rather than decoded, and
    // its array is read where it lies, as the wrapper's Items. Throws platform::json::DecodeError when the text
    // is not one JSON array of records or an object in it repeats a key.
    template<class T>
    static std::vector<T> FromJson(std::string_view json)
    {
        auto document = platform::json::parse(json);
        if (!document.is_array())
            throw platform::json::DecodeError(std::string("at the top: the reply is not an array but ") + document.type_name());
        Wrapper<T> wrapper;
        platform::json::read_value(document, wrapper.Items);
        return std::move(wrapper.Items);
    }

    // "{"Items":" + json + "}", nothing trimmed or escaped.
    static std::string WrapArray(const std::string& json) { return "{\"Items\":" + json + "}"; }
};
