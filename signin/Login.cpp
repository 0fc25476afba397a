// The sign-in screen.
#include "signin/Login.h"

#include "frame/BackButtonHandler.h"
#include "platform/app/Application.h"
#include "platform/app/ClassValues.h"
#include "platform/log/Log.h"
#include "platform/store/PreferenceStore.h"
#include "platform/sys/Text.h"
#include "service/Decode.h"
#include "service/Service.h"
#include "signin/StoreProfile.h"

using platform::char_count;
using platform::wait_seconds;

// Signs the player in by stored token, password, registration or guest play, and resets a
// forgotten password. An op checks the input it takes and starts a routine that sends the request
// and waits; replies carrying a profile go through profile_reply, and status 1 leads to
// enter_lobby. The OTP steps depend on order: the registration request fills TokenOpt for the OTP
// submit, and the reset request sets forgetmobile for the reset submit. The routines share
// MessageText and LoginError, and Hidetext empties both at once.
MATKA_CONTROLLER(Login);

// refused_refresh is static, so a text held in it outlives one sign-in screen and is read by
// gamestart on the next.
static const platform::ClassValueRegistration refused_refresh_value("refused_refresh", Login::refused_refresh);

// The three fields marked optional are tested for null before use. The other nodes are
// dereferenced untested, so making one of them optional means adding a check wherever it is read.
void Login::describe(platform::Describe<Login>& d)
{
    d.field("UsermobileLogin", &Login::UsermobileLogin);
    d.field("PasswordLogin", &Login::PasswordLogin);
    d.field("UserOtpReg", &Login::UserOtpReg, platform::Need::optional);
    d.field("UsermobileReg", &Login::UsermobileReg, platform::Need::optional);
    d.field("UserPromocodeReg", &Login::UserPromocodeReg);
    d.field("UserPasswordReg", &Login::UserPasswordReg, platform::Need::optional);
    d.field("Forgetmobile", &Login::Forgetmobile);
    d.field("ForgetOtp", &Login::ForgetOtp);
    d.field("ForgetPassword", &Login::ForgetPassword);
    d.field("MessageText", &Login::MessageText);
    d.field("OtpPanel", &Login::OtpPanel);
    d.field("LoginPanel", &Login::LoginPanel);
    d.field("ForSubmitBtn", &Login::ForSubmitBtn);
    d.field("RegisterOtpLock", &Login::RegisterOtpLock);
    d.field("RegisterOtpLockBtn", &Login::RegisterOtpLockBtn);
    d.field("ForSendBtn", &Login::ForSendBtn);
    d.field("ForgetPacel", &Login::ForgetPacel);
    d.field("LoginError", &Login::LoginError);
    d.field("LondingPanel", &Login::LondingPanel);
    d.op("LoginWithPassword", &Login::LoginWithPassword);
    d.op("RegsiterOtpSend", &Login::RegsiterOtpSend);
    d.op("RegsiterEnterOtp", &Login::RegsiterEnterOtp);
    d.op("RegisterPass", &Login::RegisterPass);
    d.op("Forgetpassword", &Login::Forgetpassword);
    d.op("ForGetOpt", &Login::ForGetOpt);
    d.op("PlayAsGuest", &Login::PlayAsGuest);
}

void Login::loaded()
{
    // The delays set the order, not the lines: gamestart runs after 2 seconds, LondingHide after
    // 3.
    call_later(3, [this] { LondingHide(); });
    call_later(2, [this] { gamestart(); });
}

void Login::gamestart()
{
    activeMessage = false;
    Token = platform::store().get_string("Token");
    // A held refusal keeps the stored token from being sent again. Its text is set without
    // starting Hidetext, so it stays until another routine changes or empties LoginError.
    if (refused_refresh) {
        LoginError->set_text(*refused_refresh);
        LoginPanel->set_active(true);
        return;
    }
    if (!Token.empty()) {
        platform::log::info("Using stored token: ");
        start(ValidateToken(Token));
    } else {
        LoginPanel->set_active(true);
    }
}

// Shows the sign-in panel even while a stored token is still being validated. ValidateToken does
// not activate the panel itself, so after a refused token the player relies on this.
void Login::LondingHide()
{
    LondingPanel->set_active(false);
    LoginPanel->set_active(true);
}

// Text that does not parse as a colour gives 1, 1, 1, 1.
platform::Color Login::HexToColor(const std::string& hex)
{
    return platform::parse_html_color(hex).value_or(platform::Color { 1, 1, 1, 1 });
}

void Login::show_for_3s(platform::Node* label, const std::string& text)
{
    label->set_text(text);
    start(Hidetext());
}

// The description goes to the log only; the player sees a fixed sentence. With
// NetworkMessage::kept no Hidetext is started, so the sentence stays until something else changes
// the label.
void Login::network_error(platform::Node* label, const std::string& description, NetworkMessage message)
{
    platform::log::error("Network error: " + description);
    label->set_text("Network error. Please try again later.");
    if (message == NetworkMessage::cleared)
        start(Hidetext());
}

// Callers check for status 1 first, as nothing here looks at it. The profile is stored and the
// store saved before the switch to the lobby is requested.
void Login::enter_lobby(const AllResonseData& profile)
{
    // A new way in brings its own token, which the lobby may refresh again.
    refused_refresh.reset();
    StoreProfile(profile);
    platform::store().save();
    screen().request_switch("Lobby");
}

// Turns a reply into its first profile, or reports the failure and gives nullopt so that the
// calling routine just ends. The checks run from transport to HTTP status to decoding, since the
// body is worth decoding only after the first two pass. The profile's own status is left to the
// caller, so a returned profile can still be a refusal.
std::optional<AllResonseData> Login::profile_reply(
    const platform::net::HttpOutcome& reply, const ProfileReplyTexts& texts)
{
    if (!reply.succeeded) {
        network_error(texts.network_label, reply.error, texts.network_message);
        return std::nullopt;
    }
    if (reply.status != 200) {
        platform::log::info(texts.refused_log + reply.body);
        show_for_3s(texts.label, texts.refused_message);
        return std::nullopt;
    }
    // The body carries vertoken, whose value is hidden by the field names listed in Secrets.cpp; a
    // renamed reply field has to be renamed there too.
    platform::log::info(texts.response_log + reply.body);
    auto records = service::decode_array<AllResonseData>(reply.body);
    if (!records || records->empty()) {
        // A decode error was already logged by decode_array and shows nothing on screen. An empty
        // array is reported here, unless the caller turned empty_reported off, as guest play does.
        if (records && texts.empty_reported) {
            platform::log::error("Invalid response format or empty response");
            show_for_3s(texts.label, "Invalid response format");
        }
        return std::nullopt;
    }
    return std::move(records->front());
}

// Waits before it clears, so a text set just after starting this routine still shows. It empties
// both labels, whichever one the caller wrote to.
platform::Routine Login::Hidetext()
{
    co_await wait_seconds(3);
    MessageText->set_text("");
    LoginError->set_text("");
}

// Counts down in MessageText once a second, then hides the resend locks: a delay of 30 shows 30
// down to 1 and ends after about 30 seconds. Setting activeMessage ends the loop at its next
// check, up to a second later, and the flag is cleared on the way out for the next countdown. A
// delay of 0 skips the loop and only does the clean-up.
platform::Routine Login::CloseSendBtn(float delay)
{
    float remaining = delay;
    while (remaining > 0 && !activeMessage) {
        MessageText->set_text("Resend OTP (" + platform::json::float_text(remaining) + ")");
        co_await wait_seconds(1);
        remaining = remaining - 1;
    }
    MessageText->set_text("");
    RegisterOtpLock->set_active(false);
    ForSendBtn->set_active(false);
    activeMessage = false;
}

// Takes the token by value, like the other routines' texts, so that it stays valid in the routine
// while the request is pending.
platform::Routine Login::ValidateToken(std::string token)
{
    auto request = service::post("validatetoken.php", { { "token", token } });
    auto reply = co_await request;
    auto profile = profile_reply(reply,
        { .network_label = MessageText,
            .network_message = NetworkMessage::kept,
            .label = LoginError,
            .refused_log = "Token validation failed: ",
            .refused_message = "Token validation failed",
            .response_log = "Token validation response: " });
    if (!profile)
        co_return;
    if (profile->status == 1) {
        enter_lobby(*profile);
        LoginError->set_text("Watting For Login");
    } else {
        platform::log::info("Token is invalid. Please log in again.");
        show_for_3s(LoginError, "Token is invalid. Please log in again.");
    }
}

void Login::LoginWithPassword()
{
    // Counts characters, not digits: any 10 characters pass here, and the service decides on the
    // rest.
    if (char_count(UsermobileLogin->text()) != 10) {
        show_for_3s(MessageText, "Mobile Invalid");
        return;
    }
    if (char_count(PasswordLogin->text()) < 3) {
        show_for_3s(MessageText, "Password Invalid");
        return;
    }
    start(LoginWithPasswords(UsermobileLogin->text(), PasswordLogin->text()));
}

platform::Routine Login::LoginWithPasswords(std::string mboile, std::string password)
{
    auto request = service::post("loginpass.php", { { "tokenver", mboile }, { "password", password } });
    auto reply = co_await request;
    auto profile = profile_reply(reply,
        { .network_label = MessageText,
            .network_message = NetworkMessage::kept,
            .label = MessageText,
            .refused_log = "Login failed: ",
            .refused_message = "Invalid username or password",
            .response_log = "Response: " });
    if (!profile)
        co_return;
    show_for_3s(MessageText, profile->message);
    // On success this replaces the service's message set just above; the Hidetext already started
    // clears either one.
    if (profile->status == 1) {
        MessageText->set_text("Auto-login successful");
        enter_lobby(*profile);
    }
}

// Both registration ops must pass this before they read UsermobileReg and UserPasswordReg, which
// may be null. For the password only the field's presence is tested, not its text.
bool Login::registration_input_ok()
{
    if (!UsermobileReg || char_count(UsermobileReg->text()) != 10) {
        show_for_3s(MessageText, "Mobile Number Is Empty");
        return false;
    }
    if (!UserPasswordReg) {
        show_for_3s(MessageText, "Password is invalid");
        return false;
    }
    return true;
}

void Login::RegsiterOtpSend()
{
    if (!registration_input_ok())
        return;
    start(RegsiterOtpApi(UsermobileReg->text(), UserPromocodeReg->text(), UserPasswordReg->text()));
}

platform::Routine Login::RegsiterOtpApi(std::string userMobile, std::string userPromocode, std::string password)
{
    auto request = service::post(
        "register.php", { { "usermobile", userMobile }, { "promocode", userPromocode }, { "password", password } });
    auto reply = co_await request;
    if (!reply.succeeded) {
        network_error(MessageText, reply.error, NetworkMessage::cleared);
        co_return;
    }
    if (reply.status != 200) {
        platform::log::info("Login failed: " + reply.body);
        show_for_3s(MessageText, "Invalid username or password");
        co_return;
    }
    platform::log::info(reply.body);
    // This reply is a ResponseData rather than a profile, so profile_reply cannot be used and its
    // checks are repeated above.
    auto record = service::decode_first<ResponseData>(reply.body);
    if (!record)
        co_return;
    if (record->status == 1) {
        MessageText->set_text(record->message);
        // Kept for RegsiterEnterOtp, which sends it back with the OTP; a later registration
        // request that succeeds overwrites it.
        TokenOpt = record->TokenOpt;
        start(Hidetext());
        RegisterOtpLock->set_active(true);
        RegisterOtpLockBtn->set_active(true);
        start(CloseSendBtn(30));
    } else {
        show_for_3s(MessageText, record->message);
    }
}

void Login::RegsiterEnterOtp()
{
    if (!UserOtpReg) {
        show_for_3s(MessageText, "Otp Is Null");
        return;
    }
    start(LoginOtpInputApi(UserOtpReg->text(), TokenOpt));
}

// The parameter hides the member of the same name, so the routine sends the handle as it was at
// submit time. Secrets.cpp treats tokenver as secret only when the URL ends in registerotp.php, so
// a changed endpoint name must be changed there as well.
platform::Routine Login::LoginOtpInputApi(std::string otp, std::string TokenOpt)
{
    auto request = service::post("registerotp.php", { { "otpver", otp }, { "tokenver", TokenOpt } });
    auto reply = co_await request;
    auto profile = profile_reply(reply,
        { .network_label = MessageText,
            .network_message = NetworkMessage::cleared,
            .label = MessageText,
            .refused_log = "Login failed: ",
            .refused_message = "Invalid username or password",
            .response_log = "Response: " });
    if (!profile)
        co_return;
    if (profile->status == 1) {
        MessageText->set_text("Auto-login successful");
        enter_lobby(*profile);
        platform::log::info("Load Lobby Scene");
    }
}

void Login::RegisterPass()
{
    if (!registration_input_ok())
        return;
    start(RegisterPassW(UsermobileReg->text(), UserPromocodeReg->text(), UserPasswordReg->text()));
}

// Registers without an OTP step: the reply is already a profile, and status 1 goes straight to the
// lobby.
platform::Routine Login::RegisterPassW(std::string mobile, std::string userPromocode, std::string password)
{
    auto request = service::post(
        "registerpass.php", { { "mobile", mobile }, { "password", password }, { "promocode", userPromocode } });
    auto reply = co_await request;
    auto profile = profile_reply(reply,
        { .network_label = MessageText,
            .network_message = NetworkMessage::cleared,
            .label = MessageText,
            .refused_log = "Login failed: ",
            .refused_message = "Invalid username or password",
            .response_log = "Response: " });
    if (!profile)
        co_return;
    if (profile->status == 1) {
        MessageText->set_text("Auto-login successful");
        enter_lobby(*profile);
        platform::log::info("Load Lobby Scene");
    } else {
        platform::log::error("Invalid response format or empty response");
        show_for_3s(MessageText, profile->message);
    }
}

void Login::Forgetpassword()
{
    if (char_count(Forgetmobile->text()) != 10) {
        show_for_3s(MessageText, "mobile number not fill");
        return;
    }
    // Remembers the number the OTP was requested for, so editing the field afterwards does not
    // change which account ForGetOpt resets. It is set before the reply arrives, whatever the
    // answer is.
    forgetmobile = Forgetmobile->text();
    start(forget(*forgetmobile));
}

// First half of the reset: asks for an OTP. The overload with three parameters submits it.
platform::Routine Login::forget(std::string mobile)
{
    auto request = service::post("forgetmobile.php", { { "Forgetmobile", mobile } });
    auto reply = co_await request;
    if (!reply.succeeded) {
        network_error(MessageText, reply.error, NetworkMessage::kept);
        co_return;
    }
    if (reply.status != 200)
        co_return;
    platform::log::info(reply.body);
    auto record = service::decode_first<ResponseData>(reply.body);
    if (!record)
        co_return;
    if (record->status == 1) {
        start(Hidetext());
        MessageText->set_text(record->message);
        ForSubmitBtn->set_active(true);
        ForSendBtn->set_active(true);
        start(CloseSendBtn(30));
    } else {
        show_for_3s(MessageText, record->message);
    }
}

void Login::ForGetOpt()
{
    // The OTP must have exactly 4 characters and the new password at least 3, the same minimum as
    // on sign-in.
    if (char_count(ForgetOtp->text()) != 4 || char_count(ForgetPassword->text()) < 3) {
        show_for_3s(MessageText, "Please input New Password & Opt");
        return;
    }
    // Without a reset OTP requested there is no number to reset; nothing is sent.
    if (!forgetmobile) {
        show_for_3s(MessageText, "mobile number not fill");
        return;
    }
    start(forget(*forgetmobile, ForgetOtp->text(), ForgetPassword->text()));
}

platform::Routine Login::forget(std::string mobile, std::string otp, std::string password)
{
    auto request = service::post(
        "forgetotp.php", { { "Forgetmobile", mobile }, { "Forgetotp", otp }, { "newpassword", password } });
    auto reply = co_await request;
    if (!reply.succeeded) {
        network_error(MessageText, reply.error, NetworkMessage::kept);
        co_return;
    }
    if (reply.status != 200)
        co_return;
    platform::log::info(reply.body);
    auto record = service::decode_first<ResponseData>(reply.body);
    if (!record)
        co_return;
    if (record->status == 1) {
        start(Hidetext());
        // CloseSendBtn(0) hides the resend button, empties MessageText and clears activeMessage,
        // so the flag and the message are set after it. The flag then stops a countdown still
        // running from the OTP request, for example one with 20 seconds left, at its next check.
        start(CloseSendBtn(0));
        activeMessage = true;
        MessageText->set_text(record->message);
        ForgetPacel->set_active(false);
        // The reset panel was opened over the sign-in panel; without this the screen stays blank.
        if (auto* back = screen().find<BackButtonHandler>())
            back->back_to(LoginPanel);
        else
            LoginPanel->set_active(true);
    } else {
        show_for_3s(MessageText, record->message);
    }
}

void Login::PlayAsGuest()
{
    start(LoginPLayASGuest());
}

// Sends no form, as a guest has nothing to enter. Failures go to LoginError instead of
// MessageText.
platform::Routine Login::LoginPLayASGuest()
{
    auto request = service::get("playasguestlogin.php");
    auto reply = co_await request;
    auto profile = profile_reply(reply,
        { .network_label = LoginError,
            .network_message = NetworkMessage::cleared,
            .label = LoginError,
            .refused_log = "Login failed: ",
            .refused_message = "Invalid username or password",
            .response_log = "Response: ",
            .empty_reported = false });
    if (!profile)
        co_return;
    platform::log::info("playasguest" + std::to_string(profile->status));
    if (profile->status == 1)
        enter_lobby(*profile);
}
