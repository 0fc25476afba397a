// Decoding a reply for a request routine: a reply that does not decode is written to the error log and the
// routine ends, changing nothing.
#pragma once

#include "platform/log/Log.h"
#include "platform/net/Http.h"
#include "service/JsonHelper.h"

#include <optional>
#include <string>
#include <string_view>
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

// Steps 4 to 6 of a lobby request routine that shows and logs nothing on a transport failure or a status other
// than 200: otherwise the reply's info log line (log_prefix followed by the reply text) and its first record, or
// nullopt after logging why there is none.
template<class T>
std::optional<T> first_record(const platform::net::HttpOutcome& reply, std::string_view log_prefix = "Response: ")
{
    if (!reply.succeeded || reply.status != 200)
        return std::nullopt;
    platform::log::info(std::string(log_prefix) + reply.body);
    return decode_first<T>(reply.body);
}

}
