// PlayLimits: the limits a player sets on their own play. A daily stake limit that a bet may not pass, and a
// reminder every so many minutes of the time played and the stake placed since the lobby was opened. Both are
// off until the player sets them; the stake counted is what the service accepted.
#pragma once

#include "platform/ui/Controller.h"

#include <cstdint>
#include <optional>
#include <string>

class PlayLimits : public platform::Controller {
public:
    platform::Node* PlayLimitsPanel = nullptr;      // the sheet where the player sets them
    platform::Node* DailyLimitInput = nullptr;      // whole rupees a day; empty or 0 for none
    platform::Node* ReminderMinutesInput = nullptr; // minutes between reminders; empty or 0 for none
    platform::Node* PlayLimitsStatus = nullptr;     // today's stake against the limit
    platform::Node* PlayLimitsEntry = nullptr;      // the control that opens the sheet

    static void describe(platform::Describe<PlayLimits>& d);
    void set_up() override;

    void OpenLimits();
    void SaveLimits();

    // The sentence that stops a bet of this stake before it is sent, or nullopt when it may go.
    static std::optional<std::string> refusal(std::int64_t stake);
    // Counts a stake the service accepted, for the day and for the session of the lobby on screen.
    static void accepted(platform::ScreenHost& screen, std::int64_t stake);

private:
    void schedule_reminder();
    void remind();
    void show_status();

    double m_session_start = 0;
    std::int64_t m_session_stake = 0;
    std::uint64_t m_reminder = 0; // the reminder that counts; an earlier one that fires does nothing
};
