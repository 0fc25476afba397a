// What the driver prints in place of the token, passwords and OTPs: "<hidden:N>", N the length. Which values
// are secret is the service's list.
#pragma once

#include "platform/net/Http.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace driver {

class Secrets {
public:
    explicit Secrets(bool show) : m_show(show) { }
    bool shown() const { return m_show; }
    std::string mask(std::string_view value) const;
    // A URL whose query carries the token (the payment page).
    std::string mask_url(const std::string& url) const;
    nlohmann::json form(const std::string& url, const platform::net::Form& form) const;

private:
    bool m_show;
};

}
