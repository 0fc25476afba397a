// Accounts and sessions. Tokens are stored only as digests, so a copy of the store signs nobody in.
#include "refservice/Accounts.h"

#include "refservice/Form.h"
#include "refservice/Ledger.h"
#include "refservice/Money.h"
#include "refservice/Secrets.h"

#include <sodium.h>

namespace refservice {
namespace {

// Creates accounts and sessions, turns a session token back into its account, and builds the JSON
// records that describe an account. The functions that touch the store work inside the caller's
// Transaction, so their changes are kept or undone together with the rest of that job.
// open_session hands out the plain token but inserts only its digest, and account_of_token digests
// what it is given to find the row. Times come in as `now`, in seconds, rather than being read
// here.
std::string new_promocode(Transaction& tx)
{
    static constexpr char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    for (;;) {
        std::string code = "MK";
        for (int i = 0; i < 6; ++i)
            code += alphabet[randombytes_uniform(sizeof alphabet - 1)];
        if (!promocode_exists(tx, code))
            return code;
    }
}

} // namespace

std::optional<std::int64_t> account_of_token(Transaction& tx, const std::string& token, std::int64_t now)
{
    // An empty or overlong token is turned away before any hashing or query.
    if (token.empty() || token.size() > 128)
        return std::nullopt;
    // A session whose expires_at equals `now` has already ended, which matches the <= in
    // open_session's cleanup.
    return tx.integer(
        "SELECT account_id FROM sessions WHERE token_hash = ? AND expires_at > ?", secrets::digest(token), now);
}

std::int64_t require_account(Transaction& tx, const std::string& token, std::int64_t now)
{
    const auto account = account_of_token(tx, token, now);
    if (!account)
        throw Refusal(session_expired);
    return *account;
}

std::string open_session(Transaction& tx, const Settings& settings, std::int64_t account, std::int64_t now)
{
    std::string token = secrets::random_token();
    // Only this account's ended sessions go; its live ones stay, so an earlier sign-in keeps
    // working beside the new one.
    tx.exec("DELETE FROM sessions WHERE account_id = ? AND expires_at <= ?", account, now);
    // With session_days at 30 the session ends 2,592,000 seconds from now. The product is taken in
    // 64 bits, since a 32-bit one would overflow from 24,856 days on.
    tx.exec("INSERT INTO sessions(token_hash, account_id, expires_at) VALUES(?, ?, ?)", secrets::digest(token), account,
        now + std::int64_t { settings.session_days } * 86400);
    return token;
}

std::int64_t create_account(Transaction& tx, const std::string& mobile, const std::string& name,
    const std::string& password_hash, const std::string& referred_by, std::int64_t now)
{
    const std::string promocode = new_promocode(tx);
    auto statement = tx.query("INSERT INTO accounts(mobile, name, password_hash, promocode, referred_by, created_at) "
                              "VALUES(?, ?, ?, ?, ?, ?)");
    // A guest gets NULL rather than empty text, so the = in account_by_mobile can't match a guest,
    // even when it is asked for an empty number.
    if (mobile.empty())
        statement.bind(1, nullptr);
    else
        statement.bind(1, mobile);
    statement.bind(2, name);
    if (password_hash.empty())
        statement.bind(3, nullptr);
    else
        statement.bind(3, password_hash);
    statement.bind(4, promocode).bind(5, referred_by).bind(6, now);
    while (statement.step()) { }
    // The id belongs to the connection's latest insert, so it must be read before anything else is
    // inserted.
    return tx.last_insert_id();
}

std::optional<std::int64_t> account_by_mobile(Transaction& tx, const std::string& mobile)
{
    return tx.integer("SELECT id FROM accounts WHERE mobile = ?", mobile);
}

bool promocode_exists(Transaction& tx, const std::string& promocode)
{
    return tx.integer("SELECT id FROM accounts WHERE promocode = ?", promocode).has_value();
}

Json profile_record(Transaction& tx, const Settings& settings, std::int64_t account, const std::string& token,
    const std::string& message)
{
    // The reads below go by position in this SELECT, counted from 0, so a column added in the
    // middle shifts every later number. The inner query counts the accounts that name this one's
    // promocode as their referrer; an empty referred_by means no referrer and is not counted.
    auto statement = tx.query(R"(SELECT name, COALESCE(mobile, ''), promocode, upi_id, upi_holder, bank_account,
        bank_holder, bank_ifsc, bank_name, deposit_paise, win_paise, unclear_paise,
        (SELECT COUNT(*) FROM accounts f WHERE f.referred_by = accounts.promocode AND f.referred_by != '')
        FROM accounts WHERE id = ?)",
        account);
    // A token can't be served without its account row, so a missing row gets the same refusal as
    // an ended session.
    if (!statement.step())
        throw Refusal(session_expired);
    Json record;
    record["vertoken"] = token;
    record["status"] = 1;
    record["userid"] = std::to_string(account);
    record["name"] = statement.text(0);
    record["mobile"] = statement.text(1);
    record["image"] = "";
    record["email"] = "";
    record["wallet"] = rupees(statement.integer(9));
    record["UnclearWallet"] = rupees(statement.integer(11));
    record["winamoiunt"] = rupees(statement.integer(10));
    record["withlimit"] = settings.min_withdrawal_paise / 100;
    record["Depostielimit"] = rupees(settings.min_deposit_paise);
    record["promocode"] = statement.text(2);
    record["whatapp"] = settings.whatsapp;
    record["adminmobile"] = settings.admin_mobile;
    record["telegram"] = settings.telegram;
    record["friends"] = statement.integer(12);
    record["upiid"] = statement.text(3);
    record["holderupi"] = statement.text(4);
    record["account"] = statement.text(5);
    record["holderbank"] = statement.text(6);
    record["ifsccode"] = statement.text(7);
    record["bankname"] = statement.text(8);
    record["message"] = message;
    record["withdrawal_rules"] = settings.withdrawal_rules;
    return record;
}

Json wallet_record(Transaction& tx, std::int64_t account, const std::string& message)
{
    // Reads the balances first; a caller that already holds them uses the other overload and saves
    // the query.
    return wallet_record(balances(tx, account), message);
}

Json wallet_record(const Balances& money, const std::string& message)
{
    Json record;
    record["status"] = 1;
    record["wallet"] = rupees(money.deposit);
    record["WinAmount"] = rupees(money.win);
    record["UnclearWallet"] = rupees(money.unclear);
    record["message"] = message;
    return record;
}

bool valid_mobile(const std::string& text)
{
    if (text.size() != 10)
        return false;
    // Only ASCII digits pass, so a number with spaces or a leading plus is refused even at ten
    // characters.
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

void check_new_password(const std::string& password)
{
    // Both bounds are allowed: sizes 5 and 64 pass, 4 and 65 are refused.
    if (password.size() < 5 || password.size() > 64)
        throw Refusal("Password must be 5 to 64 characters long");
}

} // namespace refservice
