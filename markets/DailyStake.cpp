// The stake counted per local day.
#include "markets/DailyStake.h"

#include "platform/log/Log.h"
#include "platform/store/PreferenceStore.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace markets {

// Counts the stake each player has placed today in the preference store and measures a new stake
// against that player's limit. The count is stored beside the day it belongs to, and staked_today
// reads it as 0 once the day text differs, so nothing has to reset it at midnight.
// daily_limit_refusal only reads the store, while add_accepted_stake writes the new total and
// saves it.
static std::string day_text(platform::LocalTime now)
{
    const std::chrono::year_month_day day { std::chrono::floor<std::chrono::days>(now) };
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
        static_cast<unsigned>(day.day()));
    return text;
}

std::string player_key(const platform::PreferenceStore& store, std::string_view name)
{
    const std::string mobile = store.get_string("mobile");
    return std::string(name) + "." + (mobile.empty() ? "guest-" + store.get_string("Userid") : mobile);
}

void adopt_unkeyed_values(platform::PreferenceStore& store)
{
    // They most likely belong to the player signed in now: the stored token keeps a player signed in across runs.
    bool adopted = false;
    for (const char* name : { "PlayDailyLimit", "PlayReminderMinutes", "PlayStakeDay", "PlayStakeToday" }) {
        if (!store.has_key(name))
            continue;
        const std::string key = player_key(store, name);
        // A value already stored under the player's own key wins over the bare one. The bare one
        // is removed either way, so a later run finds nothing left to adopt.
        if (!store.has_key(key)) {
            // The day is the one text among the four values; the others are whole numbers and need
            // the integer calls.
            if (name == std::string_view("PlayStakeDay"))
                store.set_string(key, store.get_string(name));
            else
                store.set_int(key, store.get_int(name));
        }
        store.remove(name);
        adopted = true;
    }
    if (adopted)
        store.save();
}

std::int64_t staked_today(const platform::PreferenceStore& store, platform::LocalTime now)
{
    if (store.get_string(player_key(store, "PlayStakeDay")) != day_text(now))
        return 0;
    return store.get_int(player_key(store, "PlayStakeToday"));
}

void add_accepted_stake(platform::PreferenceStore& store, platform::LocalTime now, std::int64_t stake)
{
    // The sum is formed in 64 bits and held between 0 and 2147483647, so the cast below cannot
    // wrap: 2147483600 plus 100 is stored as 2147483647.
    const std::int64_t total
        = std::clamp<std::int64_t>(staked_today(store, now) + stake, 0, std::numeric_limits<std::int32_t>::max());
    // The day is written only after the old total has been read. Written earlier, it would make
    // staked_today take yesterday's count for today's.
    store.set_string(player_key(store, "PlayStakeDay"), day_text(now));
    store.set_int(player_key(store, "PlayStakeToday"), static_cast<std::int32_t>(total));
    // A failed save is logged and goes no further, because the service has already accepted the
    // stake by now.
    try {
        store.save();
    } catch (const std::exception& e) {
        platform::log::error(std::string("The day's stake could not be saved: ") + e.what());
    }
}

std::optional<std::string> daily_limit_refusal(
    const platform::PreferenceStore& store, platform::LocalTime now, std::int64_t stake)
{
    const std::int64_t limit = store.get_int(player_key(store, "PlayDailyLimit"));
    if (limit <= 0)
        return std::nullopt;
    // With a limit of 500 and 450 staked, 50 is left: a stake of 50 passes and 51 is refused. The
    // lower bound of 0 covers a limit set below what is already staked.
    const std::int64_t left = std::max<std::int64_t>(limit - staked_today(store, now), 0);
    if (stake <= left)
        return std::nullopt;
    return "Your daily limit is ₹" + std::to_string(limit) + " and ₹" + std::to_string(left) + " of it is left today";
}

}
