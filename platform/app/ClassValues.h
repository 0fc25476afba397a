// The class-level values of the client (balances, the chosen game type, the market list...): each registers how
// to report it and how to put it back to its start value, so a fresh client can be had within one process and
// the headless driver can print them all under their own names.
#pragma once

#include "platform/money/Amount.h"

#include <functional>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace platform {

struct ClassValue {
    std::string name;
    std::function<nlohmann::ordered_json()> report;
    std::function<void()> reset;
};

class ClassValues {
public:
    static ClassValues& instance();
    void add(ClassValue value) { m_values.push_back(std::move(value)); }
    const std::vector<ClassValue>& all() const { return m_values; }
    // Every class-level value back to its start value.
    void reset_all() const;
    // {"name": value, ...} in registration order.
    nlohmann::ordered_json report() const;

private:
    std::vector<ClassValue> m_values;
};

// A value the program was given rather than one a session changes: a fresh client keeps it.
struct KeptValue { };
inline constexpr KeptValue kept_value;

// Written once at namespace scope beside the value's class, in the order the values are to be reported:
// ClassValueRegistration ANkNUmber_value("ANkNUmber", ManageBettingPanel::ANkNUmber);
struct ClassValueRegistration {
    // A value reported as its JSON (an empty optional as null) and put back to `start` for a fresh client: a
    // value, or a function that gives it.
    template<class T, class Start = T>
    ClassValueRegistration(std::string name, T& value, Start start = Start {})
    {
        auto reset = [&value, start] {
            if constexpr (std::is_invocable_v<const Start&>)
                value = start();
            else
                value = start;
        };
        ClassValues::instance().add({ std::move(name), [&value] { return report_value(value); }, reset });
    }
    template<class T>
    ClassValueRegistration(std::string name, T& value, KeptValue)
    {
        ClassValues::instance().add({ std::move(name), [&value] { return report_value(value); }, [] {} });
    }
    // Amounts reported together as one object, in the order given and written as records write them (a whole
    // amount without a fraction), each put back to 0 for a fresh client.
    struct NamedAmount {
        const char* name;
        Amount& value;
    };
    ClassValueRegistration(std::string name, std::initializer_list<NamedAmount> amounts);

private:
    template<class T>
    static nlohmann::ordered_json report_value(const T& value)
    {
        return nlohmann::ordered_json(value);
    }
    template<class T>
    static nlohmann::ordered_json report_value(const std::optional<T>& value)
    {
        return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
    }
};

}
