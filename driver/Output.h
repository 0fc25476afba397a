// The driver's output: one JSON object per line, each with "t" (seconds on the run's clock) and "type".
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

namespace driver {

class Output {
public:
    Output(std::ostream& out, std::function<double()> now);
    // Writes {"t":..., "type": type, ...fields}.
    void line(const std::string& type, const nlohmann::ordered_json& fields = nlohmann::ordered_json::object());
    void error(const std::string& text);

private:
    std::ostream& m_out;
    std::function<double()> m_now;
};

}
