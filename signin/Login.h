// Login: the sign-in screen. Validates a stored token, or signs the player in by password, registration with an
// OTP or a password, or guest play; also the forgotten-password reset.
#pragma once

#include "platform/json/Record.h"
#include "platform/net/Http.h"
#include "platform/sys/Color.h"
#include "platform/ui/Controller.h"
#include "service/AllResonseData.h"

#include <cstdint>
#include <optional>
#include <string>

class Login : public platform::Controller {
public:
    // The reply record of "register.php", "forgetmobile.php" and "forgetotp.php".
    struct ResponseData {
        std::int32_t status = 0; // 1 when the service sent the OTP or did the reset
        std::string TokenOpt;    // the OTP handle "registerotp.php" expects back
        std::string message;     // the sentence to show
    };

    platform::Node* UsermobileLogin = nullptr;
    platform::Node* PasswordLogin = nullptr;
    platform::Node* UserOtpReg = nullptr;
    platform::Node* UsermobileReg = nullptr;
    platform::Node* UserPromocodeReg = nullptr;
    platform::Node* UserPasswordReg = nullptr;
    platform::Node* Forgetmobile = nullptr;
    platform::Node* ForgetOtp = nullptr;
    platform::Node* ForgetPassword = nullptr;
    platform::Node* MessageText = nullptr;
    std::string TokenOpt; // held in memory only
    platform::Node* OtpPanel = nullptr;
    platform::Node* LoginPanel = nullptr;
    platform::Node* ForSubmitBtn = nullptr;
    platform::Node* RegisterOtpLock = nullptr;
    platform::Node* RegisterOtpLockBtn = nullptr;
    platform::Node* ForSendBtn = nullptr;
    platform::Node* ForgetPacel = nullptr;
    std::optional<std::string> forgetmobile; // captured when the reset OTP was requested
    bool activeMessage = false;              // stop flag of the resend countdown
    std::string Token;                       // the stored token, read when the screen starts
    platform::Node* LoginError = nullptr;
    platform::Node* LondingPanel = nullptr;

    // Set when the lobby's balance refresh refused the token, to the sentence to show: for the rest of the run
    // the sign-in screen shows it with its sign-in panel instead of validating the token into the lobby again.
    static inline std::optional<std::string> refused_refresh;

    static void describe(platform::Describe<Login>& d);

    void loaded() override;

    // Handlers of the controls.
    void LoginWithPassword();
    void RegsiterOtpSend();
    void RegsiterEnterOtp();
    void RegisterPass();
    void Forgetpassword();
    void ForGetOpt();
    void PlayAsGuest();

    // Timed operations.
    void gamestart();
    void LondingHide();

    // Parses an HTML colour; opaque white when the text does not parse.
    static platform::Color HexToColor(const std::string& hex);

private:
    platform::Routine ValidateToken(std::string token);
    platform::Routine LoginWithPasswords(std::string mboile, std::string password);
    platform::Routine RegsiterOtpApi(std::string userMobile, std::string userPromocode, std::string password);
    platform::Routine LoginOtpInputApi(std::string otp, std::string TokenOpt);
    platform::Routine RegisterPassW(std::string mobile, std::string userPromocode, std::string password);
    platform::Routine forget(std::string mobile);
    platform::Routine forget(std::string mobile, std::string otp, std::string password);
    platform::Routine LoginPLayASGuest();
    platform::Routine Hidetext();
    platform::Routine CloseSendBtn(float delay);

    // The common input test of both registrations; false after showing why.
    bool registration_input_ok();
    // Shows a message in MessageText and starts the message timer that clears it.
    void show_for_3s(platform::Node* label, const std::string& text);
    // Stores the profile, flushes the store and asks for the "Lobby" screen.
    void enter_lobby(const AllResonseData& profile);
    // Whether the message timer clears a network error's message.
    enum class NetworkMessage { cleared, kept };
    void network_error(platform::Node* label, const std::string& description, NetworkMessage message);

    // How a way in reports the common steps of a reply that carries the profile.
    struct ProfileReplyTexts {
        platform::Node* network_label;  // where the network message goes
        NetworkMessage network_message; // whether the message timer clears it
        platform::Node* label;          // where the other messages go
        const char* refused_log;        // the log line's start for an HTTP status other than 200
        const char* refused_message;
        const char* response_log;   // the log line's start for the reply text
        bool empty_reported = true; // an empty array shows "Invalid response format"
    };
    // Transport failure, HTTP status, the reply's log line, the decode and the empty array, in that order; the
    // first record when none of them ended the flow.
    std::optional<AllResonseData> profile_reply(
        const platform::net::HttpOutcome& reply, const ProfileReplyTexts& texts);
};

MATKA_RECORD(Login::ResponseData, status, TokenOpt, message)
