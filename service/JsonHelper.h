// JsonHelper: decodes a reply that is a JSON array as if it were the object {"Items": reply}.
#pragma once

#include "platform/json/Record.h"

#include <string>
#include <utility>
#include <vector>

class JsonHelper {
public:
    template<class T>
    struct Wrapper {
        std::vector<T> Items;
    };

    // The records of an array reply; "[]" gives none. Throws platform::json::DecodeError when the text is not
    // JSON or not an array of records.
    template<class T>
    static std::vector<T> FromJson(const std::string& json)
    {
        auto document = parse(WrapArray(json));
        Wrapper<T> wrapper;
        auto items = document.find("Items");
        if (items == document.end() || !items->is_array())
            throw platform::json::DecodeError("the reply is not an array");
        platform::json::read_value(*items, "Items", wrapper.Items);
        return std::move(wrapper.Items);
    }

    // "{"Items":" + json + "}", nothing trimmed or escaped.
    static std::string WrapArray(const std::string& json) { return "{\"Items\":" + json + "}"; }

private:
    static platform::json::Json parse(const std::string& text)
    {
        try {
            return platform::json::Json::parse(text);
        } catch (const platform::json::Json::exception& e) {
            throw platform::json::DecodeError(std::string("not JSON: ") + e.what());
        }
    }
};
