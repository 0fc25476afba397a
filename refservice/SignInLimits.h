// How fast passwords may be guessed and guest accounts made: failed sign-ins counted per mobile number and per
// client address, guest sign-ups per client address. The counts are kept in the store, so that every instance of
// the service on one store holds them alike and a restart keeps them.
#pragma once

#include "refservice/Context.h"

#include <cstdint>
#include <string>

namespace refservice {

// How long a run of wrong passwords is held against a number or an address.
inline constexpr std::int64_t sign_in_window_seconds = 15 * 60;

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

    void wrong() { m_settled = true; }
    void right();

private:
    Context& m_context;
    std::string m_mobile;
    std::int64_t m_number_event = 0;
    std::int64_t m_address_event = 0;
    // Set once the attempt's counts are where they stay.
    bool m_settled = false;
};

// Refuses a guest sign-up from an address that has made too many within the hour; counts it otherwise. It runs in
// the sign-up's own transaction, so a refused or failed sign-up is not counted.
void count_guest_sign_up(Transaction& tx, Context& context, const std::string& address);

} // namespace refservice
