// Decoding a reply for a request routine: a reply that does not decode is written to the error log and the
// routine ends, changing nothing.
#pragma once

#include "platform/log/Log.h"
#include "service/JsonHelper.h"

#include <optional>
#include <string>
#include <vector>

namespace service {

// The records of an array reply, or nullopt after logging the decode error.
template<class T>
std::optional<std::vector<T>> decode_array(const std::string& text)
{
    try {
        return JsonHelper::FromJson<T>(text);
    } catch (const platform::json::DecodeError& e) {
        platform::log::error(std::string("Reply did not decode: ") + e.what());
        return std::nullopt;
    }
}

// The first record of an array reply, or nullopt after logging why there is none (an empty array ends the
// routine as a decode error does).
template<class T>
std::optional<T> decode_first(const std::string& text)
{
    auto records = decode_array<T>(text);
    if (!records)
        return std::nullopt;
    if (records->empty()) {
        platform::log::error("Reply did not decode: the array is empty");
        return std::nullopt;
    }
    return std::move(records->front());
}

// An object reply read directly into its record, or nullopt after logging the decode error.
template<class T>
std::optional<T> decode_object(const std::string& text)
{
    try {
        return platform::json::read<T>(text);
    } catch (const platform::json::DecodeError& e) {
        platform::log::error(std::string("Reply did not decode: ") + e.what());
        return std::nullopt;
    }
}

}
