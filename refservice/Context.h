// What every endpoint and operator command works with: the store, the settings and the clock.
#pragma once

#include "refservice/Database.h"
#include "refservice/LocalTime.h"
#include "refservice/Settings.h"

namespace refservice {

struct Context {
    Database& database;
    const Settings& settings;
    Clock clock;

    std::int64_t now() const { return clock(); }
};

} // namespace refservice
