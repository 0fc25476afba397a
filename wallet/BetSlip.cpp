// The bet slip.
#include "wallet/BetSlip.h"

#include "wallet/Wallet.h"

namespace wallet {

// Compares a stake with the wallet's total and words the result: from 100, a stake of 30 leaves
// 70, and one of exactly 100 leaves 0 without counting as short.
Slip slip_for(std::int64_t bets, std::int64_t stake)
{
    const platform::Amount total = Wallet::GetTotalWallet();
    const platform::Amount staked = platform::Amount::of_rupees(stake);
    return { bets, stake, total - staked, total < staked };
}

std::string slip_text(const Slip& slip)
{
    // A shortfall is negative, so it's negated for display.
    const std::string rest = slip.short_of_wallet ? "<color=#FF0000>₹" + (-slip.left).text() + " short</color>"
                                                  : "₹" + slip.left.text() + " left";
    return std::to_string(slip.bets) + (slip.bets == 1 ? " bet" : " bets") + " · ₹" + std::to_string(slip.stake) + " · "
        + rest;
}

}
