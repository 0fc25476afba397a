// Coming back from the payment page, which the client opens in a tab of its own. The desktop comes back by the
// page's "Back to the app" link, matka://funds, which brings the funds sheet forward with the balances fetched
// afresh; in the browser the same address is handed to the client when the player comes back to the client's tab
// after it opened a page of its own origin (the payment page is the only one), and when the page's link opens the
// client anew at /play/#funds.
#pragma once

#include <functional>
#include <string>

namespace web {

// Hands the link to the client (from the browser's loop, between frames) whenever the player comes back.
void follow_payment_return(std::function<void(const std::string& link)> hand_over);

}
