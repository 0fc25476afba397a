// The player's play limits.
#include "markets/PlayLimits.h"

#include "frame/LobbyHome.h"
#include "frame/PopupController.h"
#include "markets/DailyStake.h"
#include "numbers/WholeNumber.h"
#include "platform/app/Application.h"
#include "platform/store/PreferenceStore.h"
#include "platform/ui/ScreenHost.h"
#include "service/Extras.h"

#include <algorithm>

// Keeps a player's daily stake limit and play reminder in the preference store, under keys made
// per player. OpenLimits shows the stored values and SaveLimits checks and writes them. Bets go
// through the two static methods: refusal before a stake is sent, accepted once the service has
// taken it. The day's stake is kept through the store, while the session's stake and start time
// live in this controller. A running reminder reschedules itself through schedule_reminder, which
// set_up and SaveLimits also call.
MATKA_CONTROLLER(PlayLimits);

void PlayLimits::describe(platform::Describe<PlayLimits>& d)
{
    d.field("PlayLimitsPanel", &PlayLimits::PlayLimitsPanel);
    d.field("DailyLimitInput", &PlayLimits::DailyLimitInput);
    d.field("ReminderMinutesInput", &PlayLimits::ReminderMinutesInput);
    d.field("PlayLimitsStatus", &PlayLimits::PlayLimitsStatus);
    d.field("PlayLimitsEntry", &PlayLimits::PlayLimitsEntry, platform::Need::optional);
    d.op("OpenLimits", &PlayLimits::OpenLimits);
    d.op("SaveLimits", &PlayLimits::SaveLimits);
}

void PlayLimits::set_up()
{
    markets::adopt_unkeyed_values(platform::store());
    m_session_start = platform::Application::current().clock().now();
    // The entry control is described as optional, so it may be null here, unlike the other nodes.
    if (PlayLimitsEntry)
        PlayLimitsEntry->set_active(service::extras.play_limits);
    schedule_reminder();
}

static std::string setting_text(std::int32_t value)
{
    return value > 0 ? std::to_string(value) : "";
}

void PlayLimits::OpenLimits()
{
    auto& store = platform::store();
    DailyLimitInput->set_text(setting_text(store.get_int(markets::player_key(store, "PlayDailyLimit"))));
    ReminderMinutesInput->set_text(setting_text(store.get_int(markets::player_key(store, "PlayReminderMinutes"))));
    show_status();
    if (auto* popup = screen().find<PopupController>())
        popup->ModelOpenSilder(PlayLimitsPanel);
}

// Empty, 0 or below mean none; nullopt when the text is no whole number.
static std::optional<std::int32_t> read_setting(const std::string& text)
{
    if (text.empty())
        return 0;
    auto value = numbers::read_whole_number<std::int32_t>(text);
    if (!value)
        return std::nullopt;
    // A negative number is stored as 0, the value for none, so -5 switches the setting off instead
    // of being refused.
    return std::max<std::int32_t>(*value, 0);
}

void PlayLimits::SaveLimits()
{
    const std::optional<std::int32_t> limit = read_setting(DailyLimitInput->text());
    if (!limit) {
        LobbyHome::ErrorView("Enter the daily limit as a whole number of rupees", 2);
        return;
    }
    // Both fields are read before anything is stored, so a reminder that does not read leaves the
    // old daily limit in place too.
    const std::optional<std::int32_t> minutes = read_setting(ReminderMinutesInput->text());
    if (!minutes) {
        LobbyHome::ErrorView("Enter the reminder as a whole number of minutes", 2);
        return;
    }
    auto& store = platform::store();
    store.set_int(markets::player_key(store, "PlayDailyLimit"), *limit);
    store.set_int(markets::player_key(store, "PlayReminderMinutes"), *minutes);
    store.save();
    // The fields are written back from the parsed values: 0500 turns into 500, and 0 or -5 into an
    // empty field.
    DailyLimitInput->set_text(setting_text(*limit));
    ReminderMinutesInput->set_text(setting_text(*minutes));
    show_status();
    // Must follow the writes above, because it reads the minutes from the store. Saving restarts
    // the wait from its full length, even when the minutes are unchanged.
    schedule_reminder();
    LobbyHome::ErrorView("Play limits saved", 2);
}

std::optional<std::string> PlayLimits::refusal(std::int64_t stake)
{
    if (!service::extras.play_limits)
        return std::nullopt;
    return markets::daily_limit_refusal(platform::store(), platform::Application::current().clock().local_now(), stake);
}

void PlayLimits::accepted(platform::ScreenHost& screen, std::int64_t stake)
{
    if (!service::extras.play_limits)
        return;
    markets::add_accepted_stake(platform::store(), platform::Application::current().clock().local_now(), stake);
    // The day's sum is added whether or not a PlayLimits is on this screen; the session's sum
    // grows only when one is found.
    if (auto* limits = screen.find<PlayLimits>()) {
        limits->m_session_stake += stake;
        limits->show_status();
    }
}

void PlayLimits::schedule_reminder()
{
    // Counted up before the early return, so switching the reminder off also disarms a pending
    // one. If reminder 1 is waiting when a save makes the counter 2, its callback finds 1 != 2 and
    // does nothing.
    const std::uint64_t mine = ++m_reminder;
    auto& store = platform::store();
    const std::int32_t minutes = store.get_int(markets::player_key(store, "PlayReminderMinutes"));
    if (!service::extras.play_limits || minutes <= 0)
        return;
    call_later(minutes * 60.0, [this, mine] {
        if (mine == m_reminder)
            remind();
    });
}

void PlayLimits::remind()
{
    // The cast drops the fraction: a difference of 150 seconds reads as 2 min.
    const auto played = static_cast<long long>((platform::Application::current().clock().now() - m_session_start) / 60);
    LobbyHome::ErrorView("You have played for " + std::to_string(played) + " min and staked ₹"
            + std::to_string(m_session_stake) + " this session",
        5);
    schedule_reminder();
}

void PlayLimits::show_status()
{
    auto& store = platform::store();
    const std::int64_t staked = markets::staked_today(store, platform::Application::current().clock().local_now());
    const std::int32_t limit = store.get_int(markets::player_key(store, "PlayDailyLimit"));
    PlayLimitsStatus->set_text(limit > 0
            ? "₹" + std::to_string(staked) + " of your ₹" + std::to_string(limit) + " daily limit staked today"
            : "₹" + std::to_string(staked) + " staked today; no daily limit");
}
