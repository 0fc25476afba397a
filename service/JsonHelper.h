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

    // The records of an array reply; "[]" gives none. The reply is read as a JSON value on its own, straight
    // into the wrapper's Items, so a text that only becomes JSON inside the wrapper (`[], "Items": [...]`) is
    // refused rather than decoded. Throws platform::json::DecodeError when the text is not one JSON array of
    // records or an object in it repeats a key.
    template<class T>
    static std::vector<T> FromJson(std::string_view json)
    {
        Wrapper<T> wrapper;
        platform::json::read_into(json, wrapper.Items);
        return std::move(wrapper.Items);
    }

    // "{"Items":" + json + "}", nothing trimmed or escaped.
    static std::string WrapArray(const std::string& json) { return "{\"Items\":" + json + "}"; }
};
