// URL admission: the scheme and host rules, read with curl's own parser so that we judge the URL curl will fetch.
#include "platform/net/UrlPolicy.h"

#include "platform/net/CurlLibrary.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

namespace platform::net {

namespace {

// What curl allocates must go back through curl's own functions, which are reached only through
// the loaded table.
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_library().url_cleanup(url); }
};
struct PartDeleter {
    void operator()(char* part) const { curl_library().free(part); }
};

std::string lower(std::string text)
{
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Expects a host already in lower case. No name is resolved, so "localhost" is the only name that
// counts; otherwise the host must be a literal address.
bool is_loopback_host(const std::string& host)
{
    if (host == "localhost")
        return true;
    in_addr v4 {};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    // An IPv6 host comes from curl in brackets, which inet_pton does not accept: "[::1]" is tested
    // as "::1".
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        in6_addr v6 {};
        std::string inner = host.substr(1, host.size() - 2);
        return inet_pton(AF_INET6, inner.c_str(), &v6) == 1 && std::memcmp(&v6, &in6addr_loopback, sizeof v6) == 0;
    }
    return false;
}

}

UrlCheck check_url(std::string_view url)
{
    UrlCheck check;
    const CurlLibrary& curl = curl_library();
    if (!curl.loaded) {
        check.refusal = curl.error;
        return check;
    }
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl.url());
    // The copy supplies the terminating null that curl needs and a string_view does not promise.
    std::string text(url);
    // With flags 0 curl does not guess a missing scheme, so "localhost/x" is refused here.
    if (CURLUcode rc = curl.url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0); rc != CURLUE_OK) {
        check.refusal = std::string("invalid URL: ") + curl.url_strerror(rc);
        return check;
    }
    char* raw_scheme = nullptr;
    curl.url_get(parsed.get(), CURLUPART_SCHEME, &raw_scheme, 0);
    std::unique_ptr<char, PartDeleter> scheme_part(raw_scheme);
    std::string scheme = lower(raw_scheme ? raw_scheme : "");
    if (scheme != "http" && scheme != "https") {
        check.refusal = "unsupported URL scheme: " + scheme;
        return check;
    }
    char* raw_host = nullptr;
    if (curl.url_get(parsed.get(), CURLUPART_HOST, &raw_host, 0) != CURLUE_OK) {
        check.refusal = "invalid URL: no host";
        return check;
    }
    std::unique_ptr<char, PartDeleter> host_part(raw_host);
    std::string host = lower(raw_host);
    check.loopback = is_loopback_host(host);
    check.allowed = scheme == "https" || check.loopback;
    if (!check.allowed)
        check.refusal = "plain http is only allowed to a loopback host; use https for " + host;
    return check;
}

}
