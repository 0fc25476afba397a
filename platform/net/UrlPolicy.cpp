// URL admission: the scheme and host rules, the same whichever parser read the URL.
#include "platform/net/UrlPolicy.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace platform::net {

namespace {

// Judges a URL by its scheme and host as text, without resolving names. scheme_refusal must pass
// first, because judge_host treats whatever is not https as plain http.
std::string lower(std::string text)
{
    // The unsigned char parameter keeps bytes above 127 from reaching tolower as negative values,
    // which is undefined.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool is_loopback_host(const std::string& host)
{
    if (host == "localhost")
        return true;
    in_addr v4 {};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    // An IPv6 host comes in brackets, which inet_pton rejects; "[::1]" is tested as "::1".
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        in6_addr v6 {};
        std::string inner = host.substr(1, host.size() - 2);
        return inet_pton(AF_INET6, inner.c_str(), &v6) == 1 && std::memcmp(&v6, &in6addr_loopback, sizeof v6) == 0;
    }
    return false;
}

}

std::string scheme_refusal(const std::string& scheme)
{
    std::string lowered = lower(scheme);
    return lowered == "http" || lowered == "https" ? "" : "unsupported URL scheme: " + lowered;
}

UrlCheck judge_host(const std::string& scheme, const std::string& host)
{
    UrlCheck check;
    std::string lowered = lower(host);
    check.loopback = is_loopback_host(lowered);
    check.allowed = lower(scheme) == "https" || check.loopback;
    if (!check.allowed)
        check.refusal = "plain http is only allowed to a loopback host; use https for " + lowered;
    return check;
}

}
