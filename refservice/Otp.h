// One-time passwords for registration and password reset. The code goes to the service log, which stands in
// for the SMS gateway of a real operator; the store keeps only digests of the code and of its handle.
#pragma once

#include "refservice/Context.h"

#include <optional>
#include <string>

namespace refservice {

inline constexpr int otp_digits = 4;

enum class OtpPurpose { registration, reset };

struct PendingRegistration {
    std::string mobile;
    std::string password_hash;
    std::string promocode;
};

// Stores a new code for the mobile number and logs it; returns the handle the client sends back with it.
// Refuses a second code for the same number and purpose within 30 seconds.
std::string issue_otp(
    Context& context, OtpPurpose purpose, const std::string& mobile, const PendingRegistration& registration = {});

// Spends the registration code behind a handle: the pending registration when the code matches. A wrong code
// counts against the code's attempts and refuses.
PendingRegistration redeem_registration(Context& context, const std::string& handle, const std::string& code);

// Spends the newest reset code of a mobile number when the code matches; refuses otherwise.
void redeem_reset(Context& context, const std::string& mobile, const std::string& code);

} // namespace refservice
