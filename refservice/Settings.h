// What an operator can set when starting the service; every credential and limit has a default here, none is
// written into the code that uses it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace refservice {

struct Settings {
    std::filesystem::path data_dir;

    // Sign-in and codes.
    int otp_minutes = 10; // how long a sent OTP stays usable
    int otp_attempts = 5; // wrong entries before an OTP is spent
    // Codes sent and wrong codes taken per mobile number (and purpose). Nine wrong entries a day against 10000
    // codes keep the chance of guessing one below 1 in 1000 a day.
    int otp_sends_per_hour = 3;
    int otp_sends_per_day = 6;
    int otp_wrong_per_hour = 5;
    int otp_wrong_per_day = 9;
    int session_days = 30; // lifetime of a sign-in token
    std::string fixed_otp; // when set (the demo), every OTP is this code instead of a random one
    // Wrong passwords within 15 minutes before sign-in is refused: for one mobile number, and from one client
    // address (many players may share one behind a carrier's network, so an operator may raise it).
    int wrong_passwords_per_number = 5;
    int wrong_passwords_per_address = 20;
    // Guest accounts one client address may make in an hour.
    int guests_per_address = 10;

    // Money rules, in paise.
    std::int64_t min_deposit_paise = 100 * 100;
    std::int64_t min_withdrawal_paise = 500 * 100;
    std::int64_t min_transfer_paise = 50 * 100;
    std::int64_t max_points_per_bet = 100'000;
    int max_bets_per_request = 1000;

    // Operator contacts shown by the client.
    std::int64_t whatsapp = 919000000001;
    std::int64_t admin_mobile = 9000000002;
    std::string telegram = "@matka_support";
    // Withdrawals are taken from the first minute of the day up to the second (1440 for midnight), and the
    // times text shown to players says so unless the operator words it.
    int withdrawal_open_minute = 10 * 60;
    int withdrawal_close_minute = 22 * 60;
    std::string withdrawal_rules = "10:00 AM to 10:00 PM, every day";

    // Accepts any payment on the sandbox page; an operator with a real gateway turns it off.
    bool sandbox_payments = true;
    // Where the payment page's "Back to the app" link leads: the link the client's platform opens the app with.
    std::string app_link = "matka://funds";

    // The web client's built files, served at /play/ on the API's own origin; empty serves none.
    std::filesystem::path web_dir;
};

} // namespace refservice
