// The player's own play limits in the preference store, and the stake the service accepted on each local day,
// counted against the daily limit. Each player on the machine keeps their own.
//
// Stored values: "PlayDailyLimit" (whole rupees a day, 0 for none), "PlayReminderMinutes" (0 for no reminder),
// "PlayStakeDay" (the local day "YYYY-MM-DD" the count belongs to) and "PlayStakeToday" (the stake accepted on
// that day), each under the player's key (player_key). A count of an earlier day counts as 0.
#pragma once

#include "platform/runtime/Clock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class PreferenceStore;
}

namespace markets {

// The key under which the player signed in keeps one of the values above: its name, a dot and the player's mobile
// number ("PlayDailyLimit.9876543210"), or, for a player without one (a guest), "guest-" and the user id.
std::string player_key(const platform::PreferenceStore& store, std::string_view name);

// Gives the values stored under the bare names, before they were kept per player, to the player signed in.
void adopt_unkeyed_values(platform::PreferenceStore& store);

std::int64_t staked_today(const platform::PreferenceStore& store, platform::LocalTime now);

// Adds a stake the service accepted to today's count and saves the store at once, so that a crash right after
// a bet cannot lose it.
void add_accepted_stake(platform::PreferenceStore& store, platform::LocalTime now, std::int64_t stake);

// The sentence that refuses a stake passing the daily limit; nullopt when no limit is set or it holds.
std::optional<std::string> daily_limit_refusal(
    const platform::PreferenceStore& store, platform::LocalTime now, std::int64_t stake);

}
