// The age of the balances.
#include "wallet/BalanceAge.h"

#include "frame/LobbyHome.h"
#include "platform/app/Application.h"
#include "platform/app/ClassValues.h"

#include <cstdio>

namespace wallet {

// Holds one time for the whole process, stamped from the application's clock at each confirmation,
// and registers it with ClassValues along with a way to clear it. Unset is reported as null.
static std::optional<platform::LocalTime> confirmed_at;

std::optional<platform::LocalTime> balances_confirmed_at()
{
    return confirmed_at;
}

void balances_confirmed()
{
    // Stamped before the lobby is told, so anything that call reads is already the new time.
    confirmed_at = platform::Application::current().clock().local_now();
    LobbyHome::balances_confirmed();
}

// Reported as the driver's clock argument is written, "YYYY-MM-DD HH:MM:SS".
static nlohmann::ordered_json report()
{
    if (!confirmed_at)
        return nullptr;
    // Splits at midnight: 14:07:09 on 5 March gives that date and a remainder of 14:07:09.
    const auto day = std::chrono::floor<std::chrono::days>(*confirmed_at);
    const std::chrono::year_month_day date { day };
    const std::chrono::hh_mm_ss time { *confirmed_at - day };
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
        static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
    return text;
}

// The constant exists so that its initialiser registers the value during static initialisation.
static const bool registered = [] {
    platform::ClassValues::instance().add({ "BalancesConfirmedAt", report, [] { confirmed_at.reset(); } });
    return true;
}();

}
