// The registry of class-level values.
#include "platform/app/ClassValues.h"

namespace platform {

ClassValues& ClassValues::instance()
{
    static ClassValues values;
    return values;
}

void ClassValues::reset_all() const
{
    for (auto& value : m_values)
        value.reset();
}

nlohmann::ordered_json ClassValues::report() const
{
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (auto& value : m_values)
        out[value.name] = value.report();
    return out;
}

}
