// Idempotency keys and their kept replies.
#include "refservice/ActionKeys.h"

#include <algorithm>

namespace refservice {
namespace {

constexpr std::size_t key_limit = 128;

void check_key(const std::string& key)
{
    // Bytes above 0x7F fail whether char is signed (they are negative) or unsigned, so a space, a
    // control byte, DEL or any non-ASCII byte makes the key invalid.
    const bool visible = std::all_of(key.begin(), key.end(), [](char c) { return c > ' ' && c < 0x7F; });
    if (key.size() > key_limit || !visible)
        throw Refusal("The Idempotency-Key header is not valid");
}

} // namespace

std::optional<Json> earlier_reply(Transaction& tx, std::int64_t account, const Form& form, std::int64_t now)
{
    const std::string& key = form.idempotency_key();
    if (key.empty())
        return std::nullopt;
    check_key(key);
    auto kept = tx.query("SELECT endpoint, reply FROM action_keys WHERE account_id = ? AND idempotency_key = ? AND "
                         "created_at > ?",
        account, key, now - action_key_seconds);
    if (!kept.step())
        return std::nullopt;
    if (kept.text(0) != form.endpoint())
        throw Refusal("This Idempotency-Key was already used for another request");
    // Json is an ordered type, so the repeated reply keeps the field order of the first.
    return Json::parse(kept.text(1));
}

// The key is not checked here: earlier_reply must have run first in the same transaction, with the
// same account and form.
Json keep_reply(Transaction& tx, std::int64_t account, const Form& form, std::int64_t now, Json reply)
{
    const std::string& key = form.idempotency_key();
    if (key.empty())
        return reply;
    // The exact complement of the age test in earlier_reply, so an expired row is gone before its
    // key is inserted again: one kept at 1000 is still answered at 87399 and deleted at 87400.
    tx.exec("DELETE FROM action_keys WHERE account_id = ? AND created_at <= ?", account, now - action_key_seconds);
    tx.exec("INSERT INTO action_keys(account_id, idempotency_key, endpoint, reply, created_at) VALUES(?, ?, ?, ?, ?)",
        account, key, form.endpoint(), reply.dump(), now);
    return reply;
}

} // namespace refservice
