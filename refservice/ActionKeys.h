// Requests that carry an Idempotency-Key header: the first reply to each of a player's keys is kept for a day, in
// the transaction that did the request's work, so that the same request sent again (by a client that got no
// answer and tries again) gets that reply and is not carried out a second time. Both steps run inside the
// caller's write transaction, so a kill between the commit and the reply still leaves one record, and two tries
// at once still make one.
//
//     const std::int64_t account = require_account(tx, token, now);
//     if (auto earlier = earlier_reply(tx, account, form, now))
//         return *earlier;
//     ... the request's work ...
//     return keep_reply(tx, account, form, now, reply);
#pragma once

#include "refservice/Accounts.h"
#include "refservice/Form.h"

#include <cstdint>
#include <optional>

namespace refservice {

// How long a key is honoured.
constexpr std::int64_t action_key_seconds = 24 * 60 * 60;

// The reply kept for the form's key, when the player sent that key to the same endpoint within the last day;
// nothing for a request without a key. A key the player used for another endpoint, or one no client makes (over
// 128 bytes, or not visible ASCII), is refused.
std::optional<Json> earlier_reply(Transaction& tx, std::int64_t account, const Form& form, std::int64_t now);

// Keeps the reply under the form's key (nothing without one) and returns it; the player's keys older than a day
// are let go.
Json keep_reply(Transaction& tx, std::int64_t account, const Form& form, std::int64_t now, Json reply);

} // namespace refservice
