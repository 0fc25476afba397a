// walletdataApi: the wallet reply of the balance refresh, of bet placement and (status and message) of the
// unclear-wallet history.
#pragma once

#include "platform/json/Record.h"
#include "platform/money/Amount.h"

#include <cstdint>
#include <string>

struct walletdataApi {
    std::int32_t status = 0;        // 1 on success
    platform::Amount wallet;        // deposit wallet balance
    platform::Amount WinAmount;     // winnings wallet balance
    platform::Amount UnclearWallet; // unclear wallet balance
    std::string message;            // sentence to show
};
MATKA_RECORD(walletdataApi, status, wallet, WinAmount, UnclearWallet, message)
