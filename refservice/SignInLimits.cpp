// The refusals of the sign-in limits come in the endpoints' own reply shapes, so the client shows their text as it
// shows any other refusal. Each count is a row of sign_in_events; a row older than the longest window is let go by
// the next count, so the table follows the sign-ins of the last hour and not every one ever made.
#include "refservice/SignInLimits.h"

#include "refservice/Form.h"
#include "refservice/Log.h"

#include <optional>

namespace refservice {
namespace {

constexpr std::int64_t guest_window_seconds = 3600;
constexpr std::int64_t longest_window_seconds = guest_window_seconds;

constexpr const char* password_by_number = "password by number";
constexpr const char* password_by_address = "password by address";
constexpr const char* guest_by_address = "guest by address";

// Notes an event of the subject at `now`, unless `limit` of its events fall within the window already: nothing
// then.
std::optional<std::int64_t> take(
    Transaction& tx, const char* kind, const std::string& subject, std::int64_t now, std::int64_t window, int limit)
{
    const std::int64_t recent
        = tx.integer("SELECT COUNT(*) FROM sign_in_events WHERE kind = ? AND subject = ? AND at > ?", kind, subject,
                now - window)
              .value_or(0);
    if (recent >= limit)
        return std::nullopt;
    tx.exec("INSERT INTO sign_in_events(kind, subject, at) VALUES(?, ?, ?)", kind, subject, now);
    return tx.last_insert_id();
}

void forget_old_events(Transaction& tx, std::int64_t now)
{
    tx.exec("DELETE FROM sign_in_events WHERE at <= ?", now - longest_window_seconds);
}

} // namespace

PasswordAttempt::PasswordAttempt(Context& context, const std::string& mobile, const std::string& address)
    : m_context(context), m_mobile(mobile)
{
    const Settings& settings = context.settings;
    context.database.write([&](Transaction& tx) {
        const std::int64_t now = context.now();
        forget_old_events(tx, now);
        const auto by_address
            = take(tx, password_by_address, address, now, sign_in_window_seconds, settings.wrong_passwords_per_address);
        if (!by_address)
            throw Refusal("Too many wrong passwords from this network. Please try again in 15 minutes");
        const auto by_number
            = take(tx, password_by_number, mobile, now, sign_in_window_seconds, settings.wrong_passwords_per_number);
        if (!by_number)
            throw Refusal("Too many wrong passwords for this number. Please try again in 15 minutes");
        m_address_event = *by_address;
        m_number_event = *by_number;
    });
}

PasswordAttempt::~PasswordAttempt()
{
    if (m_settled)
        return;
    try {
        m_context.database.write([&](Transaction& tx) {
            tx.exec("DELETE FROM sign_in_events WHERE id = ? OR id = ?", m_number_event, m_address_event);
        });
    } catch (const std::exception& failure) {
        // The attempt then stays counted, as a wrong one would: the safer side of a limit.
        log::warning(std::string("a sign-in attempt stays counted: ") + failure.what());
    }
}

void PasswordAttempt::right()
{
    m_context.database.write([&](Transaction& tx) {
        tx.exec("DELETE FROM sign_in_events WHERE kind = ? AND subject = ?", password_by_number, m_mobile);
        tx.exec("DELETE FROM sign_in_events WHERE id = ?", m_address_event);
    });
    m_settled = true;
}

void count_guest_sign_up(Transaction& tx, Context& context, const std::string& address)
{
    const std::int64_t now = context.now();
    forget_old_events(tx, now);
    if (!take(tx, guest_by_address, address, now, guest_window_seconds, context.settings.guests_per_address))
        throw Refusal("Too many guest accounts from this network. Please try again in an hour");
}

} // namespace refservice
