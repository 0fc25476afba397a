// The client's own addresses: matka://funds, where the payment page's "Back to the app" leads, brings the player
// to the funds sheet with the balances fetched afresh.
#pragma once

#include "platform/ui/ScreenHost.h"

#include <string>

namespace wallet {

// Acts on a matka:// address handed to the client. False while the player is not in the lobby yet: the address
// waits for it. An address the client does not know is only logged.
bool open_app_link(platform::ScreenHost& screen, const std::string& link);

}
