// Service access.
#include "service/Service.h"

#include "platform/app/Application.h"
#include "platform/app/ClassValues.h"
#include "platform/log/Log.h"
#include "platform/store/PreferenceStore.h"
#include "service/Secrets.h"

namespace service {

// The secrets a request carries (the stored token, a password or OTP the player typed) stay out of every later log
// line, whatever key a reply repeats them under. The stored token goes too when the form does not carry it.
static void hide_secrets_of(const platform::net::HttpRequest& request)
{
    platform::log::hide_value(stored_token());
    for (const auto& field : request.form) {
        if (is_secret_form_field(request.url, field.name))
            platform::log::hide_value(field.value);
    }
}

Request::Request(platform::net::HttpRequest request) : m_request(std::move(request))
{
    hide_secrets_of(m_request);
}

Request::~Request()
{
    if (m_transport)
        m_transport->cancel(m_id);
}

void Request::await_suspend(platform::Routine::Handle handle)
{
    m_transport = &platform::Application::current().http();
    m_id = m_transport->start(std::move(m_request), [this, handle](HttpOutcome outcome) {
        m_transport = nullptr;
        m_outcome = std::move(outcome);
        handle.resume();
    });
}

Request post(std::string_view endpoint, Form form)
{
    return Request({ platform::net::Method::post, AppUrl + std::string(endpoint), std::move(form) });
}

Request get(std::string_view endpoint)
{
    return Request({ platform::net::Method::get, AppUrl + std::string(endpoint), {} });
}

Request get_url(std::string url)
{
    return Request({ platform::net::Method::get, std::move(url), {} });
}

std::string stored_token()
{
    return platform::store().get_string("Token");
}

// The base URLs are reported with the other class-level values. Their start values are the deployment settings
// the program was given, so a fresh client keeps them.
static const platform::ClassValueRegistration app_url_value("AppUrl", AppUrl, platform::kept_value);
static const platform::ClassValueRegistration app_url1_value("AppUrl1", AppUrl1, platform::kept_value);

// Replies are logged by the routines that receive them, so their secret fields are hidden, and the payout details
// masked, from before the first.
static const bool reply_secrets_hidden = [] {
    platform::log::set_secret_fields(secret_reply_fields());
    platform::log::set_masked_fields(masked_reply_fields());
    return true;
}();

}
