// What the driver prints in place of the token, passwords and OTPs: "<hidden:N>", N the length.
#pragma once

#include "platform/net/Http.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace headless {

class Secrets {
public:
    explicit Secrets(bool show)
        : m_show(show)
    {
    }
    bool shown() const { return m_show; }
    std::string mask(std::string_view value) const;
    // A form field that carries a token, a password or an OTP, by its name on the endpoint.
    static bool is_secret_field(std::string_view url, std::string_view name);
    // A stored value that is a secret.
    static bool is_secret_pref(std::string_view key) { return key == "Token"; }
    // A URL whose query carries the token (the payment page).
    std::string mask_url(const std::string& url) const;
    nlohmann::json form(const std::string& url, const platform::net::Form& form) const;

private:
    bool m_show;
};

}
