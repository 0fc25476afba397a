// Signing in, registration, password reset and change, guest play, and the two balance refreshes. Password
// hashing runs outside every transaction: it is slow on purpose and must not hold the store's lock.
#include "refservice/Endpoints.h"

#include "refservice/ActionKeys.h"
#include "refservice/Log.h"
#include "refservice/Otp.h"
#include "refservice/Secrets.h"
#include "refservice/SignInLimits.h"

#include <sodium.h>

namespace refservice {
namespace {

// Signs players in and creates or changes their accounts, answering with a record in a one-element
// JSON array. The handlers follow one path: read and check the form fields, look things up in
// short reads, hash or verify a password with no transaction open, then write. Registration, reset
// and password change look again inside that write, because the store may have changed during the
// slow hash. Both registration routes end in sign_up; in the OTP route the pending registration
// carries the mobile number, hash and promo code from the first call to the second.
constexpr std::size_t field_limit = 64;

Json array_of(Json record)
{
    return Json::array({ std::move(record) });
}

// The handle goes out as TokenOpt. register_otp fills it with the handle that registerotp reads
// back as tokenver; the reset steps leave it empty, since redeem_reset is given the mobile number
// instead.
Json response_data(const std::string& handle, const std::string& message)
{
    Json record;
    record["status"] = 1;
    record["TokenOpt"] = handle;
    record["message"] = message;
    return array_of(std::move(record));
}

// The field is a parameter because the endpoints send the same value under different names. The
// result has passed valid_mobile, and player_name depends on that.
std::string read_mobile(const Form& form, const char* field)
{
    std::string mobile = form.text(field, field_limit);
    if (!valid_mobile(mobile))
        throw Refusal("Enter a 10 digit mobile number");
    return mobile;
}

// An empty promo code is allowed and skips the lookup; one that is given must exist. sign_up
// stores the returned text without a second check of its own.
std::string read_promocode(Context& context, const Form& form)
{
    std::string promocode = form.text("promocode", field_limit);
    if (!promocode.empty() && !context.database.read([&](Transaction& tx) { return promocode_exists(tx, promocode); }))
        throw Refusal("Promo code not found");
    return promocode;
}

// Each registration calls this twice: in a read before the slow hash, to refuse early, and again
// in sign_up's write. The second call decides, because another request may have taken the number
// in between.
void refuse_if_registered(Transaction& tx, const std::string& mobile)
{
    if (account_by_mobile(tx, mobile))
        throw Refusal("This mobile number is already registered. Please sign in");
}

// Needs at least four characters, or the subtraction wraps and substr throws. 9876543210 becomes
// "Player 3210".
std::string player_name(const std::string& mobile)
{
    return "Player " + mobile.substr(mobile.size() - 4);
}

// Creates the account and its first session in one transaction, and answers with the profile.
Json sign_up(
    Context& context, const std::string& mobile, const std::string& password_hash, const std::string& promocode)
{
    // Declared outside the lambda so the log line can name the account once the write has
    // returned; a refused registration throws before that line and logs nothing.
    std::int64_t account = 0;
    Json reply = context.database.write([&](Transaction& tx) {
        refuse_if_registered(tx, mobile);
        const std::int64_t now = context.now();
        account = create_account(tx, mobile, player_name(mobile), password_hash, promocode, now);
        const std::string token = open_session(tx, context.settings, account, now);
        return array_of(profile_record(tx, context.settings, account, token, "Registration successful"));
    });
    log::info("registered account " + std::to_string(account) + " for " + mobile);
    return reply;
}

// A NULL hash and a missing row both come back as an empty string. passwrodch takes empty to mean
// that the account has no password.
std::string stored_password_hash(Context& context, std::int64_t account)
{
    return context.database.read([&](Transaction& tx) {
        auto statement = tx.query("SELECT COALESCE(password_hash, '') FROM accounts WHERE id = ?", account);
        return statement.step() ? statement.text(0) : std::string();
    });
}

} // namespace

// Opens no new session: the token that was sent is checked and goes back in the profile.
Json validatetoken(Context& context, const Form& form)
{
    const std::string token = form.text("token", 128);
    return context.database.read([&](Transaction& tx) {
        const std::int64_t account = require_account(tx, token, context.now());
        return array_of(profile_record(tx, context.settings, account, token, "Welcome back"));
    });
}

Json loginpass(Context& context, const Form& form)
{
    const std::string mobile = read_mobile(form, "tokenver");
    const std::string password = form.text("password", field_limit);
    // Made before the account lookup, so tries on unknown numbers are counted too. Each path that
    // reaches a verdict below then reports it with wrong() or right().
    PasswordAttempt attempt(context, mobile, form.client());
    const auto account = context.database.read([&](Transaction& tx) { return account_by_mobile(tx, mobile); });
    // An unknown number still pays for one hash, so the reply time does not tell which numbers have accounts.
    static const std::string decoy = secrets::hash_password("decoy password");
    const std::string hash = account ? stored_password_hash(context, *account) : decoy;
    // The order of the two tests matters. verify_password has to run even without an account, and
    // !account then refuses a password that happens to match the decoy. Past this block account
    // holds a value.
    if (!secrets::verify_password(hash, password) || !account) {
        attempt.wrong();
        throw Refusal("Invalid mobile number or password");
    }
    attempt.right();
    return context.database.write([&](Transaction& tx) {
        const std::string token = open_session(tx, context.settings, *account, context.now());
        return array_of(profile_record(tx, context.settings, *account, token, "Login successful"));
    });
}

Json register_otp(Context& context, const Form& form)
{
    const std::string mobile = read_mobile(form, "usermobile");
    const std::string password = form.text("password", field_limit);
    check_new_password(password);
    const std::string promocode = read_promocode(context, form);
    context.database.read([&](Transaction& tx) { refuse_if_registered(tx, mobile); });
    // Only the hash goes into the pending registration, not the password. No account exists until
    // registerotp redeems the code.
    const std::string handle
        = issue_otp(context, OtpPurpose::registration, mobile, { mobile, secrets::hash_password(password), promocode });
    return response_data(handle, "OTP sent to " + mobile);
}

Json registerotp(Context& context, const Form& form)
{
    const std::string code = form.text("otpver", field_limit);
    // Here tokenver is the handle from register_otp, while loginpass reads a mobile number from a
    // field of the same name.
    const std::string handle = form.text("tokenver", 128);
    const PendingRegistration registration = redeem_registration(context, handle, code);
    return sign_up(context, registration.mobile, registration.password_hash, registration.promocode);
}

// Makes the same checks in the same order as register_otp, but hands the hash straight to sign_up
// within one request, so nothing is left pending.
Json registerpass(Context& context, const Form& form)
{
    const std::string mobile = read_mobile(form, "mobile");
    const std::string password = form.text("password", field_limit);
    check_new_password(password);
    const std::string promocode = read_promocode(context, form);
    context.database.read([&](Transaction& tx) { refuse_if_registered(tx, mobile); });
    return sign_up(context, mobile, secrets::hash_password(password), promocode);
}

Json forgetmobile(Context& context, const Form& form)
{
    const std::string mobile = read_mobile(form, "Forgetmobile");
    if (!context.database.read([&](Transaction& tx) { return account_by_mobile(tx, mobile); }))
        throw Refusal("No account with this mobile number");
    issue_otp(context, OtpPurpose::reset, mobile);
    return response_data("", "OTP sent to " + mobile);
}

Json forgetotp(Context& context, const Form& form)
{
    const std::string mobile = read_mobile(form, "Forgetmobile");
    const std::string code = form.text("Forgetotp", field_limit);
    const std::string password = form.text("newpassword", field_limit);
    // Checked before the code is redeemed, so that a refused password leaves the code untouched
    // for the next try.
    check_new_password(password);
    redeem_reset(context, mobile, code);
    const std::string hash = secrets::hash_password(password);
    // The account is looked up again here so that the new hash and the removal of its sessions
    // apply to the same account and take effect together.
    context.database.write([&](Transaction& tx) {
        const auto account = account_by_mobile(tx, mobile);
        if (!account)
            throw Refusal("No account with this mobile number");
        tx.exec("UPDATE accounts SET password_hash = ? WHERE id = ?", hash, *account);
        // A reset means the old password may be known to someone else: every device signs in again.
        tx.exec("DELETE FROM sessions WHERE account_id = ?", *account);
    });
    return response_data("", "Password changed. Please sign in with your new password");
}

Json playasguestlogin(Context& context, const Form& form)
{
    return context.database.write([&](Transaction& tx) {
        // Counted in the same transaction as the account it counts, so the two stand or fall
        // together.
        count_guest_sign_up(tx, context, form.client());
        const std::int64_t now = context.now();
        // randombytes_uniform(9000) gives 0 to 8999, so the number runs from 1000 to 9999 and has
        // four digits. It is a display name; nothing here makes it unique.
        const std::string name = "Guest " + std::to_string(1000 + randombytes_uniform(9000));
        // A guest has neither mobile number nor password hash. The empty hash is what makes
        // passwrodch refuse a guest.
        const std::int64_t account = create_account(tx, "", name, "", "", now);
        const std::string token = open_session(tx, context.settings, account, now);
        return array_of(profile_record(tx, context.settings, account, token, "Welcome, guest"));
    });
}

Json passwrodch(Context& context, const Form& form)
{
    const std::string token = form.text("verToken", 128);
    const std::string old_password = form.text("oldPass", field_limit);
    const std::string new_password = form.text("NewPass", field_limit);
    const std::int64_t now = context.now();
    std::optional<Json> earlier;
    // The token is checked before the kept reply is looked up, because the lookup needs the
    // account.
    const std::int64_t account = context.database.read([&](Transaction& tx) {
        const std::int64_t found = require_account(tx, token, now);
        earlier = earlier_reply(tx, found, form, now);
        return found;
    });
    // A second try of a change that was made would find the old password wrong: it gets the first reply.
    if (earlier)
        return *earlier;
    const std::string hash = stored_password_hash(context, account);
    if (hash.empty())
        throw Refusal("A guest account has no password. Please register");
    if (!secrets::verify_password(hash, old_password))
        throw Refusal("Old password is wrong");
    check_new_password(new_password);
    const std::string new_hash = secrets::hash_password(new_password);
    return context.database.write([&](Transaction& tx) {
        // Two copies of one request can both pass the first read and hash while neither has
        // written. The later one finds the kept reply here and changes nothing.
        if (auto again = earlier_reply(tx, account, form, now))
            return *again;
        tx.exec("UPDATE accounts SET password_hash = ? WHERE id = ?", new_hash, account);
        // Other devices signed in with the old password sign in again; this one stays signed in.
        tx.exec("DELETE FROM sessions WHERE account_id = ? AND token_hash != ?", account, secrets::digest(token));
        Json record;
        record["status"] = 1;
        record["winamount"] = wallet_record(tx, account, "")["WinAmount"];
        record["message"] = "Password changed successfully";
        // Kept in the transaction that changes the password, so a repeated request finds both the
        // change and its reply, or neither.
        return keep_reply(tx, account, form, now, array_of(std::move(record)));
    });
}

Json livewalletdata(Context& context, const Form& form)
{
    const std::string token = form.text("verToken", 128);
    // The session check and the balances come from one read, so they describe the same state of
    // the store.
    return context.database.read(
        [&](Transaction& tx) { return array_of(wallet_record(tx, require_account(tx, token, context.now()), "")); });
}

Json livewallet(Context& context, const Form& form)
{
    const std::string token = form.text("verToken", 128);
    return context.database.read([&](Transaction& tx) {
        const std::int64_t account = require_account(tx, token, context.now());
        // The refresh does not hand out the token again; the client keeps the one it has.
        return array_of(profile_record(tx, context.settings, account, "", "Balance updated"));
    });
}

} // namespace refservice
