// Payment pages. Everything echoed into HTML is escaped; a payment's handle is credited by the first press of
// its button only. Messages speak to the player, who reached the page from the app.
#include "refservice/Gateway.h"

#include "refservice/Accounts.h"
#include "refservice/Form.h"
#include "refservice/Log.h"
#include "refservice/Money.h"
#include "refservice/Payments.h"
#include "refservice/Secrets.h"

#include <optional>

namespace refservice {
namespace {

// Takes a deposit through a chain of pages. A link with an amount and a token stores an unpaid
// payment under a random handle and redirects to that handle's page; its button posts the handle
// to pay, which marks the payment paid, credits the account and redirects to the same page, now
// showing the result. The token is needed only for the first step: after it the handle alone finds
// the payment and its account.
constexpr int payment_minutes = 30;
constexpr std::size_t handle_bytes = 128;

// Quotes are covered too, so the result can stand in a quoted attribute as well as in text. Going
// through the input once keeps the & of an entity just written from being escaped again.
std::string escape_html(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The title is escaped here but the body goes in as it is, so callers escape whatever they put
// into it.
WebPage page(Context& context, int status, const std::string& title, const std::string& body)
{
    const std::string back = context.settings.app_link.empty()
        ? std::string()
        : "<p><a href=\"" + escape_html(context.settings.app_link) + "\">Back to the app</a></p>";
    return { status,
        "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
        "content=\"width=device-width, initial-scale=1\"><meta name=\"referrer\" content=\"no-referrer\"><title>"
            + escape_html(title)
            + "</title><style>body{font-family:sans-serif;background:#0B1020;color:#F3F4F6;"
              "max-width:28em;margin:2em auto;padding:0 1em;line-height:1.4}h1{font-size:1.5em}"
              "button{background:#7C3AED;color:#fff;border:0;border-radius:10px;padding:.8em 2em;"
              "font-size:1.1em;width:100%}a{color:#FBBF24}</style></head><body><h1>"
            + escape_html(title) + "</h1>" + body + back + "</body></html>",
        {} };
}

WebPage failure(Context& context, const std::string& message)
{
    return page(context, 400, "Payment not possible", "<p>" + escape_html(message) + "</p>");
}

// The 303 makes the browser fetch the target with GET, so reloading the result does not send the
// form again. The handle is not URL-encoded: callers pass one just generated or one that has
// matched a stored payment.
WebPage redirect_to(const std::string& handle)
{
    return { 303, {}, "index.php?payment=" + handle };
}

struct Payment {
    std::int64_t id = 0;
    std::int64_t account = 0;
    std::int64_t paise = 0;
    bool paid = false;
    bool expired = false;
};

std::optional<Payment> find_payment(Transaction& tx, const std::string& handle, std::int64_t now)
{
    // The table holds only the handle's digest, so the handle is digested again to look it up.
    auto statement = tx.query(
        "SELECT id, account_id, amount_paise, paid, created_at FROM payments WHERE nonce = ?", secrets::digest(handle));
    if (!statement.step())
        return std::nullopt;
    // Expiry is worked out at each lookup and not stored: at 30 * 60 = 1800 seconds the payment is
    // still open, at 1801 it has expired. A paid payment turns expired as well, so callers test
    // paid first.
    return Payment { statement.integer(0), statement.integer(1), statement.integer(2), statement.integer(3) != 0,
        now - statement.integer(4) > payment_minutes * 60 };
}

constexpr const char* start_again = "This payment link is not complete. Please start the payment again from the app.";
constexpr const char* unknown = "This payment is unknown. Please start the payment again from the app.";
constexpr const char* expired = "This payment page has expired. Please start the payment again from the app.";
constexpr const char* sign_in_again
    = "Your sign-in has expired. Please sign in to the app again and start the payment from there.";

// The first request: binds a new payment to the token's account.
WebPage start_payment(Context& context, const Form& query)
{
    std::int64_t amount = 0;
    std::string token;
    // The fields and the token are checked apart from the amount, so that a mistyped amount gets
    // its own message. A missing amount gets that message too.
    try {
        query.only({ "amount", "token" });
        token = query.text("token", 128);
    } catch (const Refusal&) {
        return failure(context, start_again);
    }
    try {
        amount = query.paise("amount");
    } catch (const Refusal&) {
        return failure(
            context, "The amount of this payment is not a number of rupees. Please enter it again in the app.");
    }
    if (amount < context.settings.min_deposit_paise)
        return failure(context,
            "The smallest deposit is \u20b9" + rupee_text(context.settings.min_deposit_paise)
                + ". Please enter a larger amount in the app.");
    // Generated outside the transaction, so a body that is run again stores the same handle that
    // the redirect carries.
    const std::string handle = secrets::random_token();
    try {
        // The account check and the insert share one transaction. The catch below reads every
        // Refusal from it as an expired sign-in, so a new refusal added to this body would show
        // that text as well.
        context.database.write([&](Transaction& tx) {
            const std::int64_t now = context.now();
            const std::int64_t account = require_account(tx, token, now);
            tx.exec("INSERT INTO payments(account_id, amount_paise, nonce, created_at) VALUES(?, ?, ?, ?)", account,
                amount, secrets::digest(handle), now);
        });
    } catch (const Refusal&) {
        return failure(context, sign_in_again);
    }
    return redirect_to(handle);
}

// A payment's own page: its pay button, or its result once paid.
WebPage show_payment(Context& context, const std::string& handle)
{
    std::optional<Payment> payment;
    context.database.read([&](Transaction& tx) { payment = find_payment(tx, handle, context.now()); });
    if (!payment)
        return failure(context, unknown);
    const std::string amount = "\u20b9" + escape_html(rupee_text(payment->paise));
    // Tested before expiry, so a payment made in time still shows its receipt when the page is
    // opened an hour later.
    if (payment->paid)
        return page(context, 200, "Payment received",
            "<p>" + amount + " was added to your deposit wallet. Return to the app and refresh your balance.</p>");
    if (payment->expired)
        return failure(context, expired);
    return page(context, 200, "Pay " + amount,
        "<p>Sandbox payment: no real money moves. Press pay to add " + amount
            + " to your deposit wallet.</p><form method=\"post\" action=\"index.php\">"
              "<input type=\"hidden\" name=\"payment\" value=\""
            + escape_html(handle) + "\"><button type=\"submit\">Pay " + amount + "</button></form>");
}

} // namespace

WebPage payment_page(Context& context, const std::string& encoded)
{
    if (!context.settings.sandbox_payments)
        return failure(context, "Online payment is not available. Please use a UPI deposit.");
    Form query;
    try {
        query = Form::parse(encoded);
        // The presence of this field alone picks the branch. A query with both payment and amount
        // goes to the existing payment and is refused by only().
        if (!query.has("payment"))
            return start_payment(context, query);
        query.only({ "payment" });
        return show_payment(context, query.text("payment", handle_bytes));
    } catch (const Refusal&) {
        return failure(context, start_again);
    }
}

WebPage pay(Context& context, const std::string& body)
{
    if (!context.settings.sandbox_payments)
        return failure(context, "Online payment is not available. Please use a UPI deposit.");
    std::string handle;
    try {
        const Form form = Form::parse(body);
        form.only({ "payment" });
        handle = form.text("payment", handle_bytes);
    } catch (const Refusal&) {
        return failure(context, start_again);
    }
    const char* refused = nullptr;
    // Set by the try that commits, when it paid.
    std::optional<Payment> paid;
    context.database.write([&](Transaction& tx) {
        // A body may run more than once, so each try clears what the last one left. Otherwise a
        // try that lost to another press could leave paid set, and the deposit would be logged
        // twice.
        refused = nullptr;
        paid.reset();
        const std::int64_t now = context.now();
        const std::optional<Payment> payment = find_payment(tx, handle, now);
        if (!payment) {
            refused = unknown;
            return;
        }
        // A second press, or the form sent again from the history, shows the result without paying twice.
        if (payment->paid)
            return;
        if (payment->expired) {
            refused = expired;
            return;
        }
        // The mark and the credit commit together: if recording the deposit throws, the payment is
        // unpaid again. Of two presses at once, the later sees paid already set, since writes run
        // one after another on SQLite and a conflicting one is run again on PostgreSQL.
        tx.exec("UPDATE payments SET paid = 1 WHERE id = ? AND paid = 0", payment->id);
        // The payment's id makes the deposit's reference: payment 42 is recorded as PAY-42.
        record_online_deposit(tx, payment->account, payment->paise, "PAY-" + std::to_string(payment->id), now);
        paid = payment;
    });
    if (paid)
        log::info("online payment " + std::to_string(paid->id) + " of " + rupee_text(paid->paise) + " for account "
            + std::to_string(paid->account));
    // A repeated press leaves both refused and paid unset, so it logs nothing and still lands on
    // the receipt.
    if (refused)
        return failure(context, refused);
    return redirect_to(handle);
}

} // namespace refservice
