// Payment pages. Everything echoed into HTML is escaped; the handle is spent by the first press of the button.
#include "refservice/Gateway.h"

#include "refservice/Accounts.h"
#include "refservice/Form.h"
#include "refservice/Log.h"
#include "refservice/Money.h"
#include "refservice/Payments.h"
#include "refservice/Secrets.h"

namespace refservice {
namespace {

constexpr int payment_minutes = 30;

std::string escape_html(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

WebPage page(int status, const std::string& title, const std::string& body)
{
    return {status, "<!doctype html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
                    "content=\"width=device-width\"><title>"
                        + escape_html(title)
                        + "</title><style>body{font-family:sans-serif;background:#0B1020;color:#F3F4F6;"
                          "max-width:28em;margin:3em auto;padding:0 1em}button{background:#7C3AED;color:#fff;"
                          "border:0;border-radius:10px;padding:.8em 2em;font-size:1.1em}</style></head><body><h1>"
                        + escape_html(title) + "</h1>" + body + "</body></html>"};
}

WebPage failure(const std::string& message)
{
    return page(400, "Payment not possible", "<p>" + escape_html(message) + "</p>");
}

} // namespace

WebPage payment_page(Context& context, const std::string& encoded)
{
    if (!context.settings.sandbox_payments)
        return failure("Online payment is not available. Please use a UPI deposit.");
    try {
        const Form query = Form::parse(encoded);
        query.only({"amount", "token"});
        const std::int64_t amount = query.paise("amount");
        const std::string token = query.text("token", 128);
        if (amount < context.settings.min_deposit_paise)
            return failure("The minimum deposit is " + rupee_text(context.settings.min_deposit_paise) + " rupees.");
        const std::string handle = secrets::random_token();
        context.database.write([&](Transaction& tx) {
            const std::int64_t now = context.now();
            const std::int64_t account = require_account(tx, token, now);
            tx.exec("INSERT INTO payments(account_id, amount_paise, nonce, created_at) VALUES(?, ?, ?, ?)", account,
                    amount, secrets::digest(handle), now);
        });
        return page(200, "Pay \u20b9" + rupee_text(amount),
                    "<p>Sandbox payment: no real money moves. Press pay to add \u20b9" + escape_html(rupee_text(amount))
                        + " to your deposit wallet.</p><form method=\"post\" action=\"index.php\">"
                          "<input type=\"hidden\" name=\"payment\" value=\""
                        + handle + "\"><button type=\"submit\">Pay</button></form>");
    } catch (const Refusal& refusal) {
        return failure(refusal.what());
    }
}

WebPage pay(Context& context, const std::string& body)
{
    if (!context.settings.sandbox_payments)
        return failure("Online payment is not available. Please use a UPI deposit.");
    try {
        const Form form = Form::parse(body);
        form.only({"payment"});
        const std::string handle = form.text("payment", 128);
        const std::int64_t amount = context.database.write([&](Transaction& tx) {
            const std::int64_t now = context.now();
            auto statement = tx.query("SELECT id, account_id, amount_paise, paid, created_at FROM payments WHERE nonce = ?",
                                      secrets::digest(handle));
            if (!statement.step())
                throw Refusal("This payment is unknown. Please start again from the app.");
            const std::int64_t payment = statement.integer(0);
            const std::int64_t account = statement.integer(1);
            const std::int64_t paise = statement.integer(2);
            const bool paid = statement.integer(3) != 0;
            const bool expired = now - statement.integer(4) > payment_minutes * 60;
            if (paid)
                throw Refusal("This payment was already made.");
            if (expired)
                throw Refusal("This payment page has expired. Please start again from the app.");
            tx.exec("UPDATE payments SET paid = 1 WHERE id = ?", payment);
            record_online_deposit(tx, account, paise, "PAY-" + std::to_string(payment), now);
            log::info("online payment " + std::to_string(payment) + " of " + rupee_text(paise) + " for account "
                      + std::to_string(account));
            return paise;
        });
        return page(200, "Payment received",
                    "<p>\u20b9" + escape_html(rupee_text(amount))
                        + " was added to your deposit wallet. Return to the app and refresh your balance.</p>");
    } catch (const Refusal& refusal) {
        return failure(refusal.what());
    }
}

} // namespace refservice
