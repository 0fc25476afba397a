// How fast passwords may be guessed and guest accounts made: failed sign-ins counted per mobile number and per
// client address, guest sign-ups per client address. Kept in memory; a restart forgets them.
#pragma once

#include "refservice/Context.h"
#include "refservice/RecentEvents.h"

#include <string>

namespace refservice {

// How long a run of wrong passwords is held against a number or an address.
inline constexpr std::int64_t sign_in_window_seconds = 15 * 60;

struct SignInLimits {
    RecentEvents passwords_by_number { sign_in_window_seconds };
    RecentEvents passwords_by_address { sign_in_window_seconds };
    RecentEvents guests_by_address { 3600 };
};

// One password sign-in, counted against its number's and its address's limits while it runs, so that requests
// sent at once cannot all pass a limit. It stays counted only when the password was wrong; a right one also clears
// the number's count. The address keeps its count after a right password, or one account of the guesser's own
// would clear it.
class PasswordAttempt {
public:
    // Refuses when the number or the address has had too many wrong passwords lately.
    PasswordAttempt(Context& context, const std::string& mobile, const std::string& address);
    ~PasswordAttempt();
    PasswordAttempt(const PasswordAttempt&) = delete;
    PasswordAttempt& operator=(const PasswordAttempt&) = delete;

    void wrong() { m_wrong = true; }
    void right();

private:
    SignInLimits& m_limits;
    std::string m_mobile;
    std::string m_address;
    std::int64_t m_at;
    bool m_wrong = false;
};

// Refuses a guest sign-up from an address that has made too many within the hour.
void count_guest_sign_up(Context& context, const std::string& address);

} // namespace refservice
