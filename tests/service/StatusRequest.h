// A status request as the Lobby's routines write it, for the tests of the request road: transport test, status
// test, the reply logged, decoded, the first record's status read. Each run appends the path it took.
#pragma once

#include "platform/log/Log.h"
#include "platform/runtime/Routine.h"
#include "service/ChangePassResponse.h"
#include "service/Decode.h"
#include "service/Service.h"

#include <string>
#include <vector>

namespace service_test {

enum class Path { success, refusal, transport_failure, non_200, decode_error };

inline const char* path_name(Path path)
{
    switch (path) {
    case Path::success:
        return "success";
    case Path::refusal:
        return "refusal";
    case Path::transport_failure:
        return "transport failure";
    case Path::non_200:
        return "non-200";
    case Path::decode_error:
        return "decode error";
    }
    return "?";
}

struct Taken {
    Path path;
    std::string message;
};

inline platform::Routine status_request(std::vector<Taken>& taken, std::string label = {})
{
    auto request
        = service::post("passwrodch.php", { { "verToken", service::stored_token() }, { "oldPass", "old-pass-5" } });
    auto reply = co_await request;
    if (!reply.succeeded) {
        taken.push_back({ Path::transport_failure, label });
        co_return;
    }
    if (reply.status != 200) {
        taken.push_back({ Path::non_200, label });
        co_return;
    }
    platform::log::info("Response: " + reply.body);
    auto record = service::decode_first<ChangePassResponse>(reply.body);
    if (!record) {
        taken.push_back({ Path::decode_error, label });
        co_return;
    }
    taken.push_back({ record->status == 1 ? Path::success : Path::refusal, label.empty() ? record->message : label });
}

}
