// The sandbox payment page behind "getway/index.php": the client opens it in the browser with an amount and
// the player's token; pressing pay credits the deposit wallet at once. It stands in for a real gateway.
//
// The token travels only in the first request. That request binds a payment to the account and is answered
// with a redirect to the payment's own page, named by a one-time handle, so the address bar, the history and
// any referrer carry the handle, never the token. Paying answers with a redirect to that same page, which then
// shows the result: a reload or a second press shows the result again and credits nothing.
#pragma once

#include "refservice/Context.h"

#include <string>

namespace refservice {

struct WebPage {
    int status = 200;
    std::string html;
    std::string location; // where a redirect (status 303) sends the browser
};

// The first request, with "amount" and "token": a redirect to the new payment's page.
// With "payment": that payment's page: the pay button, or the result once paid.
WebPage payment_page(Context& context, const std::string& query);

// The pay button: credits the payment once, then sends the browser back to the payment's page.
WebPage pay(Context& context, const std::string& body);

} // namespace refservice
