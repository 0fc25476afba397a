// Masking of secrets in the driver's output.
#include "headless/Secrets.h"

#include <array>

namespace headless {

// Replaces secret values in printed text by their length, unless the instance was made to show
// them. The form and URL methods decide which part is secret and leave the replacing to this one.
std::string Secrets::mask(std::string_view value) const
{
    if (m_show)
        return std::string(value);
    return "<hidden:" + std::to_string(value.size()) + ">";
}

static bool ends_with(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool Secrets::is_secret_field(std::string_view url, std::string_view name)
{
    // Names are compared whole and case-sensitively, which is why both "token" and "Token" are
    // listed.
    static constexpr std::array<std::string_view, 9> always {
        "verToken", "token", "Token", "password", "oldPass", "NewPass", "newpassword", "otpver", "Forgetotp",
    };
    for (auto secret : always) {
        if (name == secret)
            return true;
    }
    // "tokenver" is the mobile number on the password sign-in, but the OTP handle on the OTP submit.
    return name == "tokenver" && ends_with(url, "registerotp.php");
}

std::string Secrets::mask_url(const std::string& url) const
{
    auto at = url.find("&token=");
    if (m_show || at == std::string::npos)
        return url;
    // Skips the 7 characters of "&token=", so "p?a=1&token=abcd&b=2" becomes
    // "p?a=1&token=<hidden:4>&b=2"; without a later "&" the value runs to the end.
    auto start = at + 7;
    auto end = url.find('&', start);
    if (end == std::string::npos)
        end = url.size();
    return url.substr(0, start) + mask(std::string_view(url).substr(start, end - start)) + url.substr(end);
}

nlohmann::json Secrets::form(const std::string& url, const platform::net::Form& form) const
{
    nlohmann::json pairs = nlohmann::json::array();
    for (auto& field : form)
        pairs.push_back({ field.name, is_secret_field(url, field.name) ? mask(field.value) : field.value });
    return pairs;
}

}
