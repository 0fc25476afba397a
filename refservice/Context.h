// What every endpoint and operator command works with: the store, the settings, the clock and the sign-in limits.
#pragma once

#include "refservice/Database.h"
#include "refservice/LocalTime.h"
#include "refservice/Settings.h"

#include <memory>

namespace refservice {

struct SignInLimits;
std::shared_ptr<SignInLimits> new_sign_in_limits();

struct Context {
    Database& database;
    const Settings& settings;
    Clock clock;
    // What the service counts of sign-ins and guest sign-ups, for its guessing limits.
    std::shared_ptr<SignInLimits> sign_in_limits = new_sign_in_limits();

    std::int64_t now() const { return clock(); }
};

} // namespace refservice
