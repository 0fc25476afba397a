// Steps 4 to 6 of a request routine whose request moves money or changes the account. Unlike the other lobby
// routines it is not silent when no usable reply comes, since the player could not tell whether money moved: the
// popup says what is known (nothing was sent, or it may have been done), the cause goes to the log as a warning,
// and what was typed stays. A reply that decodes settles the action, so that the next request is a new action.
#pragma once

#include "platform/net/Http.h"
#include "service/ActionKey.h"
#include "service/Decode.h"

#include <optional>
#include <string>
#include <string_view>

// Tells the player, and the log, how far the action's request got.
void tell_request_failure(const service::ActionKey& action, const platform::net::HttpOutcome& reply);

template<class T>
std::optional<T> action_record(
    const platform::net::HttpOutcome& reply, service::ActionKey& action, std::string_view log_prefix = "Response: ")
{
    if (!reply.succeeded) {
        tell_request_failure(action, reply);
        return std::nullopt;
    }
    auto record = service::first_record<T>(reply, log_prefix);
    if (record)
        action.settle();
    return record;
}
