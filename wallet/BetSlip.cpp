// The bet slip.
#include "wallet/BetSlip.h"

#include "platform/json/Record.h"
#include "wallet/Wallet.h"

namespace wallet {

// Works in double so that a large stake is not rounded to float. The negated comparison makes a
// total that is not a number count as short; a stake equal to the total is covered.
Slip slip_for(std::int64_t bets, std::int64_t stake)
{
    const float total = Wallet::GetTotalWallet();
    return { bets, stake, static_cast<double>(total) - static_cast<double>(stake),
        !(static_cast<double>(total) >= static_cast<double>(stake)) };
}

std::string slip_text(const Slip& slip)
{
    const std::string left = "₹" + platform::json::float_text(static_cast<float>(slip.left)) + " left";
    return std::to_string(slip.bets) + (slip.bets == 1 ? " bet" : " bets") + " · ₹" + std::to_string(slip.stake) + " · "
        + (slip.short_of_wallet ? "<color=#FF0000>" + left + "</color>" : left);
}

}
