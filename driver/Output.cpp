// JSON-lines output.
#include "driver/Output.h"

#include <cmath>

namespace driver {

Output::Output(std::ostream& out, std::function<double()> now) : m_out(out), m_now(std::move(now)) { }

void Output::line(const std::string& type, const nlohmann::ordered_json& fields)
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    // Milliseconds are enough and keep 1/60 s steps readable.
    object["t"] = std::round(m_now() * 1000.0) / 1000.0;
    object["type"] = type;
    for (auto& [key, value] : fields.items())
        object[key] = value;
    // Texts from the service may hold invalid UTF-8; they are printed with replacement characters.
    m_out << object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    m_out.flush();
}

void Output::error(const std::string& text)
{
    line("error", { { "text", text } });
}

}
