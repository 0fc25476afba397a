// Wallet: the player's balances for the whole running client, overwritten by the service's replies.
#pragma once

class Wallet {
public:
    static inline float depositWallet = 0; // the deposit (main) wallet: money paid in, usable for bets
    static inline float winWallet = 0;     // the winnings wallet: usable for bets, the only one withdrawn
    static inline float UnclearWallet = 0; // outside the stake limit; transferred out by the player
    static inline float pool = 0;          // a further amount with its own operations

    static void SetDepositWallet(float val) { depositWallet = val; }
    static void SetWinWallet(float val) { winWallet = val; }
    static void SetUnclearWallet(float val) { UnclearWallet = val; }
    static void SetPool(float val) { pool = val; }
    static float GetDepositWallet() { return depositWallet; }
    static float GetWinWallet() { return winWallet; }
    static float GetUnclearWallet() { return UnclearWallet; }
    static float GetPool() { return pool; }
    // The stake limit: deposit plus winnings; the unclear wallet and the pool are not part of it.
    static float GetTotalWallet() { return depositWallet + winWallet; }
    static void AddToMainWallet(float val) { depositWallet += val; }
    static void AddToWinWallet(float val) { winWallet += val; }
    static void AddToUnclearWallet(float val) { UnclearWallet += val; }
    static void AddToPool(float val) { pool += val; }
    static void DeductFromPool(float val) { pool -= val; }
    // Spends from the deposit wallet first, then the winnings, then the unclear wallet; nothing when all three
    // together hold less than val.
    static void DeductAmount(float val);
    // The stored float "AmountToDeduct".
    static void AddATD(float val);
    static void DeductATD(float val);
};
