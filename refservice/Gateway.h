// The sandbox payment page behind "getway/index.php": the client opens it in the browser with an amount and
// the player's token; pressing pay credits the deposit wallet at once. It stands in for a real gateway.
#pragma once

#include "refservice/Context.h"

#include <string>

namespace refservice {

struct WebPage {
    int status = 200;
    std::string html;
};

// The page that shows the amount and the pay button. The payment is bound to the account here; the button
// sends only a one-time payment handle, never the token.
WebPage payment_page(Context& context, const std::string& query);

// The pay button: credits the payment once.
WebPage pay(Context& context, const std::string& body);

} // namespace refservice
