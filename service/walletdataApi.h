// walletdataApi: the wallet reply of the balance refresh, of bet placement and (status and message) of the
// unclear-wallet history.
#pragma once

#include "platform/json/Record.h"

#include <cstdint>
#include <string>

struct walletdataApi {
    std::int32_t status = 0; // 1 on success
    float wallet = 0;        // deposit wallet balance
    float WinAmount = 0;     // winnings wallet balance
    float UnclearWallet = 0; // unclear wallet balance
    std::string message;     // sentence to show
};
MATKA_RECORD(walletdataApi, status, wallet, WinAmount, UnclearWallet, message)
