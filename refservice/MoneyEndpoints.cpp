// Deposit and withdrawal requests, payout details, UPI records and the unclear-wallet transfer.
#include "refservice/Endpoints.h"

#include "refservice/ActionKeys.h"
#include "refservice/Ledger.h"
#include "refservice/Log.h"
#include "refservice/Money.h"
#include "refservice/Payments.h"
#include "refservice/PlayerText.h"

#include <regex>

namespace refservice {
namespace {

// Takes in players' money requests and payout data. The handlers that change something check their
// form fields first and do the account work in one write transaction, so badly formed input is
// refused before the store is touched. Deposits and withdrawals become pending rows for the
// operator to decide: a reported deposit credits nothing yet, while a withdrawal leaves the
// winnings at once. transferequest needs no decision and moves the amount between two wallets
// directly.
constexpr std::size_t field_limit = 64;

// Reads the winnings through the caller's transaction, so it has to be called after any move_money
// for the reply to show the new balance. The client gets an array holding this one record.
Json status_record(Transaction& tx, std::int64_t account, const std::string& message)
{
    Json record;
    record["status"] = 1;
    record["winamount"] = rupees(balances(tx, account).win);
    record["message"] = message;
    return Json::array({ std::move(record) });
}

bool matches(const std::string& text, const std::regex& pattern)
{
    // regex_match requires the whole text to fit, which is why the patterns below carry no ^ or $.
    return std::regex_match(text, pattern);
}

// Drops an empty fraction and keeps any other: 50000 paise reads 500 after the rupee sign, 50050
// reads 500.50.
std::string rupee_sign(std::int64_t paise)
{
    std::string text = rupee_text(paise);
    if (text.size() > 3 && text.compare(text.size() - 3, 3, ".00") == 0)
        text.resize(text.size() - 3);
    return "\u20b9" + text;
}

// The payout detail a withdrawal goes to, as the operator's list shows it.
std::string payout_detail(Transaction& tx, std::int64_t account, int type)
{
    auto statement = tx.query("SELECT upi_id, upi_holder, bank_account, bank_ifsc, bank_holder, bank_name, mobile IS "
                              "NULL FROM accounts WHERE id = ?",
        account);
    statement.step();
    // Column 6 is the "mobile IS NULL" test. An account without a mobile number is a guest and is
    // refused before its payout details are looked at.
    if (statement.integer(6) != 0)
        throw Refusal("A guest account cannot withdraw. Please register");
    // Type 1 is UPI and everything else is treated as bank; withrequest has already limited type
    // to 1 and 2.
    if (type == 1) {
        if (statement.text(0).empty())
            throw Refusal("Please add your UPI id first");
        return "UPI " + statement.text(0) + " (" + statement.text(1) + ")";
    }
    if (statement.text(2).empty())
        throw Refusal("Please add your bank account first");
    return "Bank " + statement.text(2) + " " + statement.text(3) + " " + statement.text(5) + " (" + statement.text(4)
        + ")";
}

// Withdrawals are taken only in the hours the profile states.
void refuse_outside_withdrawal_hours(const Settings& settings, std::int64_t now)
{
    const int minute = local_moment(now).minute_of_day;
    if (minute < settings.withdrawal_open_minute || minute >= settings.withdrawal_close_minute)
        throw Refusal("Withdrawals are taken "
            + hours_text(settings.withdrawal_open_minute, settings.withdrawal_close_minute)
            + " only. Please try again then");
}

} // namespace

Json depostierequest(Context& context, const Form& form)
{
    const std::string token = form.text("verToken", 128);
    const std::int64_t amount = form.paise("amount");
    // One reference is reported once however it is typed: spaced, in full-width forms or in another case.
    const std::optional<std::string> canonical = canonical_reference(form.text("Trastiposn", field_limit));
    if (amount < context.settings.min_deposit_paise)
        throw Refusal("Minimum deposit is " + rupee_sign(context.settings.min_deposit_paise));
    if (!canonical || canonical->size() < 9)
        throw Refusal("invalid transaction id");
    const std::string& reference = *canonical;
    // Set by the try that commits; an earlier reply sent again makes no new request.
    std::int64_t account = 0;
    std::int64_t deposit = 0;
    Json reply = context.database.write([&](Transaction& tx) {
        deposit = 0;
        const std::int64_t now = context.now();
        account = require_account(tx, token, now);
        if (auto earlier = earlier_reply(tx, account, form, now))
            return *earlier;
        if (tx.integer("SELECT id FROM deposits WHERE reference = ?", reference))
            throw Refusal("This transaction id was already reported");
        tx.exec("INSERT INTO deposits(account_id, amount_paise, method, reference, state, created_at) VALUES(?, ?, ?, "
                "?, ?, ?)",
            account, amount, "UPI", reference, request_pending, now);
        deposit = tx.last_insert_id();
        return keep_reply(tx, account, form, now,
            status_record(
                tx, account, "Deposit request of " + rupee_sign(amount) + " received. It is credited once verified"));
    });
    if (deposit)
        log::info("deposit request " + std::to_string(deposit) + " of " + rupee_text(amount) + " from account "
            + std::to_string(account));
    return reply;
}

Json GetUpi(Context& context, const Form&)
{
    return context.database.read([&](Transaction& tx) {
        Json list = Json::array();
        auto statement = tx.query("SELECT id, upi_id FROM upi_records ORDER BY id");
        while (statement.step()) {
            Json record;
            // The client's "name" is the UPI id itself. The picture path is built from the row id,
            // so record 3 points to upi/3.png.
            record["name"] = statement.text(1);
            record["image"] = "upi/" + std::to_string(statement.integer(0)) + ".png";
            list.push_back(std::move(record));
        }
        return list;
    });
}

Json withrequest(Context& context, const Form& form)
{
    const std::string token = form.text("verToken", 128);
    const std::int64_t amount = form.paise("WithAMount");
    const int type = form.integer("type");
    if (type != 1 && type != 2)
        throw Refusal("Please select UPI or bank");
    if (amount < context.settings.min_withdrawal_paise)
        throw Refusal("Minimum withdrawal is " + rupee_sign(context.settings.min_withdrawal_paise));
    // Set by the try that commits; an earlier reply sent again makes no new request.
    std::int64_t account = 0;
    std::int64_t withdrawal = 0;
    Json reply = context.database.write([&](Transaction& tx) {
        withdrawal = 0;
        const std::int64_t now = context.now();
        account = require_account(tx, token, now);
        if (auto earlier = earlier_reply(tx, account, form, now))
            return *earlier;
        // A request answered within the hours is answered the same when its retry comes after them.
        refuse_outside_withdrawal_hours(context.settings, now);
        const std::string detail = payout_detail(tx, account, type);
        const Balances money = balances(tx, account);
        if (amount > money.win)
            throw Refusal("Withdrawals are paid from winnings only. Your winnings are " + rupee_sign(money.win));
        tx.exec("INSERT INTO withdrawals(account_id, amount_paise, type, payout_detail, state, created_at) VALUES(?, "
                "?, ?, ?, ?, ?)",
            account, amount, type, detail, request_pending, now);
        withdrawal = tx.last_insert_id();
        // The amount leaves the winnings now, so it cannot also be staked while the request waits.
        move_money(tx, account, WalletKind::win, -amount, "withdrawal", withdrawal, now);
        return keep_reply(tx, account, form, now,
            status_record(tx, account, "Withdrawal request of " + rupee_sign(amount) + " received"));
    });
    if (withdrawal)
        log::info("withdrawal request " + std::to_string(withdrawal) + " of " + rupee_text(amount) + " from account "
            + std::to_string(account));
    return reply;
}

Json changebank(Context& context, const Form& form)
{
    static const std::regex account_number("[0-9]{9,18}");
    static const std::regex ifsc("[A-Za-z]{4}0[A-Za-z0-9]{6}");
    const std::string token = form.text("verToken", 128);
    const std::string number = form.text("AccountNumber", field_limit);
    const std::string code = form.text("IFSCCode", field_limit);
    const std::string holder = form.text("BankHolder", field_limit);
    const std::string bank = form.text("BankName", field_limit);
    if (!matches(number, account_number))
        throw Refusal("Account number must be 9 to 18 digits");
    if (!matches(code, ifsc))
        throw Refusal("Enter a valid IFSC code");
    if (holder.size() < 3)
        throw Refusal("Enter the account holder's name");
    if (bank.size() < 3)
        throw Refusal("Enter the bank's name");
    return context.database.write([&](Transaction& tx) {
        const std::int64_t now = context.now();
        const std::int64_t account = require_account(tx, token, now);
        if (auto earlier = earlier_reply(tx, account, form, now))
            return *earlier;
        tx.exec("UPDATE accounts SET bank_account = ?, bank_ifsc = ?, bank_holder = ?, bank_name = ? WHERE id = ?",
            number, code, holder, bank, account);
        return keep_reply(tx, account, form, now, status_record(tx, account, "Bank details saved"));
    });
}

Json changeupid(Context& context, const Form& form)
{
    static const std::regex upi_id("[A-Za-z0-9._-]{2,64}@[A-Za-z0-9.]{2,32}");
    const std::string token = form.text("verToken", 128);
    const std::string holder = form.text("Upiholeder", field_limit);
    const std::string id = form.text("UPiId", field_limit);
    if (holder.size() < 3)
        throw Refusal("Enter the UPI holder's name");
    if (!matches(id, upi_id))
        throw Refusal("Enter a valid UPI id");
    return context.database.write([&](Transaction& tx) {
        const std::int64_t now = context.now();
        const std::int64_t account = require_account(tx, token, now);
        if (auto earlier = earlier_reply(tx, account, form, now))
            return *earlier;
        tx.exec("UPDATE accounts SET upi_id = ?, upi_holder = ? WHERE id = ?", id, holder, account);
        return keep_reply(tx, account, form, now, status_record(tx, account, "UPI details saved"));
    });
}

Json transferequest(Context& context, const Form& form)
{
    const std::string token = form.text("verToken", 128);
    const std::int64_t amount = form.paise("amount");
    if (amount % 100 != 0)
        throw Refusal("Enter a whole amount");
    if (amount < context.settings.min_transfer_paise)
        throw Refusal("you can transfer minimum " + rupee_sign(context.settings.min_transfer_paise));
    return context.database.write([&](Transaction& tx) {
        const std::int64_t now = context.now();
        const std::int64_t account = require_account(tx, token, now);
        if (auto earlier = earlier_reply(tx, account, form, now))
            return *earlier;
        if (balances(tx, account).unclear < amount)
            throw Refusal("your wallet not enough");
        move_money(tx, account, WalletKind::unclear, -amount, "transfer", account, now);
        move_money(tx, account, WalletKind::win, amount, "transfer", account, now);
        return keep_reply(tx, account, form, now,
            Json::array(
                { profile_record(tx, context.settings, account, "", rupee_sign(amount) + " moved to your winnings") }));
    });
}

} // namespace refservice
