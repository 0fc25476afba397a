// ChangePassResponse: the status record of the endpoints whose reply says only whether an action was done.
#pragma once

#include "platform/json/Record.h"
#include "platform/money/Amount.h"

#include <cstdint>
#include <string>

struct ChangePassResponse {
    std::int32_t status = 0;    // 1 when the service did the action
    platform::Amount winamount; // the winnings wallet after the action; read by the withdrawal request only
    std::string message;        // the sentence to show, in both cases
};
MATKA_RECORD(ChangePassResponse, status, winamount, message)
