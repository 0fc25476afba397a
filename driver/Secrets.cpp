// Masking of secrets in the driver's output.
#include "driver/Secrets.h"

#include "service/Secrets.h"

namespace driver {

std::string Secrets::mask(std::string_view value) const
{
    if (m_show)
        return std::string(value);
    // The length is counted in bytes, so a two-byte UTF-8 character adds 2.
    return "<hidden:" + std::to_string(value.size()) + ">";
}

std::string Secrets::mask_url(const std::string& url) const
{
    auto at = url.find(service::token_query);
    if (m_show || at == std::string::npos)
        return url;
    // Only the value between the token key and the next '&', or the end of the URL, is replaced:
    // an eight-byte value followed by &x=1 becomes <hidden:8>&x=1. Only the first match is
    // handled.
    auto start = at + service::token_query.size();
    auto end = url.find('&', start);
    if (end == std::string::npos)
        end = url.size();
    return url.substr(0, start) + mask(std::string_view(url).substr(start, end - start)) + url.substr(end);
}

nlohmann::json Secrets::form(const std::string& url, const platform::net::Form& form) const
{
    nlohmann::json pairs = nlohmann::json::array();
    for (auto& field : form)
        pairs.push_back(
            { field.name, service::is_secret_form_field(url, field.name) ? mask(field.value) : field.value });
    return pairs;
}

}
