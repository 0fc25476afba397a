// The secret fields of the service's exchanges.
#include "service/Secrets.h"

#include <array>

namespace service {

const std::vector<std::string>& secret_reply_fields()
{
    static const std::vector<std::string> fields { "vertoken", "TokenOpt" };
    return fields;
}

const std::vector<std::string>& masked_reply_fields()
{
    static const std::vector<std::string> fields { "account", "upiid" };
    return fields;
}

bool is_secret_form_field(std::string_view url, std::string_view name)
{
    static constexpr std::array<std::string_view, 9> always {
        "verToken",
        "token",
        "Token",
        "password",
        "oldPass",
        "NewPass",
        "newpassword",
        "otpver",
        "Forgetotp",
    };
    for (auto secret : always) {
        if (name == secret)
            return true;
    }
    // "tokenver" is the mobile number on the password sign-in, but the OTP handle on the OTP submit.
    return name == "tokenver" && url.ends_with("registerotp.php");
}

bool is_secret_pref(std::string_view key)
{
    return key == "Token";
}

}
