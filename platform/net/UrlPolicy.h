// Which URLs the client may fetch: https anywhere, plain http only on this machine's loopback.
#pragma once

#include "platform/net/Http.h"

#include <string>
#include <string_view>

namespace platform::net {

struct UrlCheck {
    bool allowed = false;
    bool loopback = false; // the host is this machine: no proxy applies
    std::string refusal;   // why not, when !allowed
};

UrlCheck check_url(std::string_view url);

// The outcome of a request whose URL the rules refuse, the same from every transport: it never left.
inline HttpOutcome refused_outcome(const UrlCheck& check)
{
    HttpOutcome outcome;
    outcome.error = check.refusal;
    return outcome;
}

// The rules themselves, for each build's parser of URLs: why a scheme is refused ("" for http and https, in any
// case), and the check of a URL of an accepted scheme by its host.
std::string scheme_refusal(const std::string& scheme);
UrlCheck judge_host(const std::string& scheme, const std::string& host);

}
