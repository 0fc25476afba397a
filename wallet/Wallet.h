// Wallet: the player's balances for the whole running client, overwritten by the service's replies.
#pragma once

#include "platform/money/Amount.h"

class Wallet {
public:
    using Amount = platform::Amount;

    static inline Amount depositWallet; // the deposit (main) wallet: money paid in, usable for bets
    static inline Amount winWallet;     // the winnings wallet: usable for bets, the only one withdrawn
    static inline Amount UnclearWallet; // outside the stake limit; transferred out by the player
    static inline Amount pool;          // a further amount with its own operations

    static void SetDepositWallet(Amount val) { depositWallet = val; }
    static void SetWinWallet(Amount val) { winWallet = val; }
    static void SetUnclearWallet(Amount val) { UnclearWallet = val; }
    static void SetPool(Amount val) { pool = val; }
    static Amount GetDepositWallet() { return depositWallet; }
    static Amount GetWinWallet() { return winWallet; }
    static Amount GetUnclearWallet() { return UnclearWallet; }
    static Amount GetPool() { return pool; }
    // The stake limit: deposit plus winnings; the unclear wallet and the pool are not part of it.
    static Amount GetTotalWallet() { return depositWallet + winWallet; }
    static void AddToMainWallet(Amount val) { depositWallet += val; }
    static void AddToWinWallet(Amount val) { winWallet += val; }
    static void AddToUnclearWallet(Amount val) { UnclearWallet += val; }
    static void AddToPool(Amount val) { pool += val; }
    static void DeductFromPool(Amount val) { pool -= val; }
    // Spends from the deposit wallet first, then the winnings, then the unclear wallet; nothing when all three
    // together hold less than val.
    static void DeductAmount(Amount val);
    // The stored amount "AmountToDeduct".
    static void AddATD(Amount val);
    static void DeductATD(Amount val);
};
