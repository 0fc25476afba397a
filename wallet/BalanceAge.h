// The age of the balances: when the service last sent all three of them. It is kept beside Wallet for the whole
// run, so that a lobby opened again still says since when the balances it shows stand.
#pragma once

#include "platform/runtime/Clock.h"

#include <optional>

namespace wallet {

// When the service last sent the three balances; unset until it first does.
std::optional<platform::LocalTime> balances_confirmed_at();

// The service has just sent the three balances (a sign-in, a refresh, a placed bet): they stand as of now, and
// the lobby's home, when one is live, takes its note down.
void balances_confirmed();

}
