// OTP storage and checks. A wrong entry is recorded in its own transaction before the refusal, so the attempt
// counter survives the refusal.
#include "refservice/Otp.h"

#include "refservice/Form.h"
#include "refservice/Log.h"
#include "refservice/Secrets.h"

namespace refservice {
namespace {

// Issues and checks one-time codes held as rows of the otps table. issue_otp retires the earlier
// codes of a number and purpose, then stores a digest of the new code, salted with the digest of a
// random handle. The two redeem functions find a live row, pass it to check_code, which spends it
// or counts a failed attempt, and let refuse_unless_matched turn the outcome into a refusal. They
// differ in how the row is found: registration looks it up by handle, reset by mobile number.
constexpr int resend_seconds = 30;

const char* purpose_name(OtpPurpose purpose)
{
    return purpose == OtpPurpose::registration ? "register" : "reset";
}

// Codes are salted with the digest of their handle, which the store keeps beside them.
std::string code_digest(const std::string& salt, const std::string& code)
{
    return secrets::digest(salt + ":" + code);
}

// handle_digest is filled only for a reset, which needs the stored salt; a registration derives
// the salt from the client's handle and leaves the field empty.
struct StoredOtp {
    std::int64_t id = 0;
    std::string handle_digest;
    std::string code_digest;
    PendingRegistration registration;
};

// spent means the code was right but its row had already been used when the update ran.
enum class Check { matched, wrong, spent };

// Wrong entries of a number's codes within the last `seconds`. A code is tried only while it is valid, so counting
// the codes made within that time and the life of a code before it takes in every entry of the window.
std::int64_t wrong_entries(Transaction& tx, const Settings& settings, const std::string& mobile, OtpPurpose purpose,
    std::int64_t now, std::int64_t seconds)
{
    const std::int64_t since = now - seconds - std::int64_t { settings.otp_minutes } * 60;
    return tx
        .integer("SELECT COALESCE(SUM(attempts), 0) FROM otps WHERE mobile = ? AND purpose = ? AND created_at > ?",
            mobile, purpose_name(purpose), since)
        .value_or(0);
}

// Tests the code against a stored OTP and records the outcome: spent on a match, one attempt more otherwise. The
// number's wrong entries are counted in the same write, so requests sent at once cannot all slip under the caps.
Check check_code(Context& context, const StoredOtp& otp, OtpPurpose purpose, const std::string& mobile,
    const std::string& salt, const std::string& code)
{
    const Settings& settings = context.settings;
    const bool matches = secrets::same(code_digest(salt, code), otp.code_digest);
    return context.database.write([&](Transaction& tx) {
        const std::int64_t now = context.now();
        if (wrong_entries(tx, settings, mobile, purpose, now, 3600) >= settings.otp_wrong_per_hour)
            throw Refusal("Too many wrong OTPs for this number. Please try again in an hour");
        if (wrong_entries(tx, settings, mobile, purpose, now, 86400) >= settings.otp_wrong_per_day)
            throw Refusal("Too many wrong OTPs for this number. Please try again tomorrow");
        if (matches) {
            tx.exec("UPDATE otps SET used = 1 WHERE id = ? AND used = 0", otp.id);
            return tx.changes() == 1 ? Check::matched : Check::spent;
        }
        tx.exec("UPDATE otps SET attempts = attempts + 1, used = CASE WHEN attempts + 1 >= ? THEN 1 ELSE used END "
                "WHERE id = ? AND used = 0",
            settings.otp_attempts, otp.id);
        return tx.changes() == 1 ? Check::wrong : Check::spent;
    });
}

void refuse_unless_matched(Check check)
{
    if (check == Check::wrong)
        throw Refusal("Wrong OTP");
    if (check == Check::spent)
        throw Refusal("This OTP has expired. Please ask for a new one");
}

} // namespace

std::string issue_otp(
    Context& context, OtpPurpose purpose, const std::string& mobile, const PendingRegistration& registration)
{
    const std::int64_t now = context.now();
    const std::string handle = secrets::random_token();
    const std::string salt = secrets::digest(handle);
    const std::string code
        = context.settings.fixed_otp.empty() ? secrets::random_code(otp_digits) : context.settings.fixed_otp;
    context.database.write([&](Transaction& tx) {
        const auto last = tx.integer(
            "SELECT MAX(created_at) FROM otps WHERE mobile = ? AND purpose = ?", mobile, purpose_name(purpose));
        if (last && now - *last < resend_seconds)
            throw Refusal("Please wait 30 seconds before asking for another OTP");
        const auto sent_since = [&](std::int64_t seconds) {
            return tx
                .integer("SELECT COUNT(*) FROM otps WHERE mobile = ? AND purpose = ? AND created_at > ?", mobile,
                    purpose_name(purpose), now - seconds)
                .value_or(0);
        };
        if (sent_since(3600) >= context.settings.otp_sends_per_hour)
            throw Refusal("Too many OTPs for this number. Please try again in an hour");
        if (sent_since(86400) >= context.settings.otp_sends_per_day)
            throw Refusal("Too many OTPs for this number. Please try again tomorrow");
        tx.exec(
            "UPDATE otps SET used = 1 WHERE mobile = ? AND purpose = ? AND used = 0", mobile, purpose_name(purpose));
        tx.exec(R"(INSERT INTO otps(purpose, handle, mobile, code, password_hash, promocode, created_at, expires_at)
            VALUES(?, ?, ?, ?, ?, ?, ?, ?))",
            purpose_name(purpose), salt, mobile, code_digest(salt, code), registration.password_hash,
            registration.promocode, now, now + std::int64_t { context.settings.otp_minutes } * 60);
    });
    log::info("OTP " + code + " for " + mobile + " (" + purpose_name(purpose) + ")");
    return handle;
}

PendingRegistration redeem_registration(Context& context, const std::string& handle, const std::string& code)
{
    const std::optional<StoredOtp> otp = context.database.read([&](Transaction& tx) -> std::optional<StoredOtp> {
        auto statement = tx.query(R"(SELECT id, code, mobile, password_hash, promocode FROM otps
            WHERE handle = ? AND purpose = 'register' AND used = 0 AND expires_at > ?)",
            secrets::digest(handle), context.now());
        if (!statement.step())
            return std::nullopt;
        return StoredOtp { statement.integer(0), "", statement.text(1),
            { statement.text(2), statement.text(3), statement.text(4) } };
    });
    if (!otp)
        throw Refusal("This OTP has expired. Please ask for a new one");
    refuse_unless_matched(
        check_code(context, *otp, OtpPurpose::registration, otp->registration.mobile, secrets::digest(handle), code));
    return otp->registration;
}

void redeem_reset(Context& context, const std::string& mobile, const std::string& code)
{
    // The reset form carries no handle: the newest code of the number is the one to match.
    const std::optional<StoredOtp> otp = context.database.read([&](Transaction& tx) -> std::optional<StoredOtp> {
        auto statement = tx.query(R"(SELECT id, handle, code FROM otps
            WHERE mobile = ? AND purpose = 'reset' AND used = 0 AND expires_at > ? ORDER BY id DESC LIMIT 1)",
            mobile, context.now());
        if (!statement.step())
            return std::nullopt;
        return StoredOtp { statement.integer(0), statement.text(1), statement.text(2), {} };
    });
    if (!otp)
        throw Refusal("This OTP has expired. Please ask for a new one");
    refuse_unless_matched(check_code(context, *otp, OtpPurpose::reset, mobile, otp->handle_digest, code));
}

} // namespace refservice
