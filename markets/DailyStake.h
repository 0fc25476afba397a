// The player's own play limits in the preference store, and the stake the service accepted on each local day,
// counted against the daily limit.
//
// Stored keys: "PlayDailyLimit" (whole rupees a day, 0 for none), "PlayReminderMinutes" (0 for no reminder),
// "PlayStakeDay" (the local day "YYYY-MM-DD" the count belongs to) and "PlayStakeToday" (the stake accepted on
// that day). A count of an earlier day counts as 0.
#pragma once

#include "platform/runtime/Clock.h"

#include <cstdint>
#include <optional>
#include <string>

namespace platform {
class PreferenceStore;
}

namespace markets {

std::int64_t staked_today(const platform::PreferenceStore& store, platform::LocalTime now);

// Adds a stake the service accepted to today's count and saves the store at once, so that a crash right after
// a bet cannot lose it.
void add_accepted_stake(platform::PreferenceStore& store, platform::LocalTime now, std::int64_t stake);

// The sentence that refuses a stake passing the daily limit; nullopt when no limit is set or it holds.
std::optional<std::string> daily_limit_refusal(
    const platform::PreferenceStore& store, platform::LocalTime now, std::int64_t stake);

}
