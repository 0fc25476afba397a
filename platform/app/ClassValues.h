// The class-level values of the client (balances, the chosen game type, the market list...): each registers how
// to report it and how to put it back to its start value, so a fresh client can be had within one process and
// the headless driver can print them all under their own names.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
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

struct ClassValueRegistration {
    ClassValueRegistration(std::string name, std::function<nlohmann::ordered_json()> report, std::function<void()> reset)
    {
        ClassValues::instance().add({ std::move(name), std::move(report), std::move(reset) });
    }
};

}
