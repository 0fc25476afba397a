// The registry of class-level values.
#include "platform/app/ClassValues.h"

#include "platform/json/Record.h"

namespace platform {

// The registry is built on the first call, so registrations at namespace scope can add to it
// whatever order source files are initialised in.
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

// A name registered twice appears once, at its first position with the later value.
nlohmann::ordered_json ClassValues::report() const
{
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (auto& value : m_values)
        out[value.name] = value.report();
    return out;
}

ClassValueRegistration::ClassValueRegistration(std::string name, std::initializer_list<NamedAmount> amounts)
{
    // The initializer list ends with the constructor call, so the callbacks hold copies of the
    // names and pointers; the amounts themselves must outlive their use.
    std::vector<std::pair<std::string, Amount*>> fields;
    for (const NamedAmount& amount : amounts)
        fields.emplace_back(amount.name, &amount.value);
    auto report = [fields] {
        nlohmann::ordered_json out = nlohmann::ordered_json::object();
        for (auto& [field, value] : fields)
            out[field] = json::write_value(*value);
        return out;
    };
    auto reset = [fields] {
        for (auto& [field, value] : fields)
            *value = Amount {};
    };
    ClassValues::instance().add({ std::move(name), report, reset });
}

}
