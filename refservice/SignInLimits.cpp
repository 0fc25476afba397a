// The refusals of the sign-in limits come in the endpoints' own reply shapes, so the client shows their text as it
// shows any other refusal.
#include "refservice/SignInLimits.h"

#include "refservice/Form.h"

namespace refservice {

std::shared_ptr<SignInLimits> new_sign_in_limits()
{
    return std::make_shared<SignInLimits>();
}

PasswordAttempt::PasswordAttempt(Context& context, const std::string& mobile, const std::string& address)
    : m_limits(*context.sign_in_limits), m_mobile(mobile), m_address(address), m_at(context.now())
{
    if (!m_limits.passwords_by_address.take(m_address, m_at, context.settings.wrong_passwords_per_address))
        throw Refusal("Too many wrong passwords from this network. Please try again in 15 minutes");
    if (!m_limits.passwords_by_number.take(m_mobile, m_at, context.settings.wrong_passwords_per_number)) {
        m_limits.passwords_by_address.give_back(m_address, m_at);
        throw Refusal("Too many wrong passwords for this number. Please try again in 15 minutes");
    }
}

PasswordAttempt::~PasswordAttempt()
{
    if (m_wrong)
        return;
    m_limits.passwords_by_number.give_back(m_mobile, m_at);
    m_limits.passwords_by_address.give_back(m_address, m_at);
}

void PasswordAttempt::right()
{
    m_limits.passwords_by_number.clear(m_mobile);
}

void count_guest_sign_up(Context& context, const std::string& address)
{
    if (!context.sign_in_limits->guests_by_address.take(address, context.now(), context.settings.guests_per_address))
        throw Refusal("Too many guest accounts from this network. Please try again in an hour");
}

} // namespace refservice
