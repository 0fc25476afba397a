// AllResonseData: the player's profile, as every way in (and the live balance and transfer replies) send it.
#pragma once

#include "platform/json/Record.h"
#include "platform/money/Amount.h"

#include <cstdint>
#include <string>

struct AllResonseData {
    std::string vertoken;           // the token to store
    std::int32_t status = 0;        // 1 on success
    std::string userid;             // the player's id
    std::string name;               // the player's name
    std::string mobile;             // the player's mobile number
    std::string image;              // the profile picture name
    std::string email;              // read by nothing
    platform::Amount wallet;        // deposit wallet balance
    platform::Amount UnclearWallet; // unclear wallet balance
    platform::Amount winamoiunt;    // winnings wallet balance
    std::int32_t withlimit = 0;     // minimum withdrawal amount
    platform::Amount Depostielimit; // minimum deposit amount
    std::string promocode;          // the account's promo code
    std::int64_t whatapp = 0;       // the operator's WhatsApp number
    std::int64_t adminmobile = 0;   // the operator's phone number
    std::string telegram;           // the operator's Telegram name or number
    std::int32_t friends = 0;       // the player's count of friends
    std::string upiid;              // the player's UPI id
    std::string holderupi;          // name of the UPI account holder
    std::string account;            // bank account number
    std::string holderbank;         // name of the bank account holder
    std::string ifsccode;           // IFSC code of the bank branch
    std::string bankname;           // name of the bank
    std::string message;            // sentence to show
    std::string withdrawal_rules;   // withdrawal times, shown on the home screen
};
MATKA_RECORD(AllResonseData, vertoken, status, userid, name, mobile, image, email, wallet, UnclearWallet, winamoiunt,
    withlimit, Depostielimit, promocode, whatapp, adminmobile, telegram, friends, upiid, holderupi, account, holderbank,
    ifsccode, bankname, message, withdrawal_rules)
