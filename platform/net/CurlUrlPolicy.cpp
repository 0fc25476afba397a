// URL admission on the desktop: the URL read with curl's own parser, so that we judge the URL curl will fetch.
#include "platform/net/CurlLibrary.h"
#include "platform/net/UrlPolicy.h"

#include <memory>
#include <string>

namespace platform::net {

namespace {

// Splits a URL into scheme and host with curl and passes them to the shared rules. Each step
// returns early with a refusal, so judge_host sees only an accepted scheme and a host that was
// found. The deleters hand handles and strings back to the curl library that allocated them.
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_library().url_cleanup(url); }
};
struct PartDeleter {
    void operator()(char* part) const { curl_library().free(part); }
};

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
    std::string text(url);
    // With no flags curl guesses no scheme, so "example.com/x" fails here instead of being read as
    // http.
    if (CURLUcode rc = curl.url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0); rc != CURLUE_OK) {
        check.refusal = std::string("invalid URL: ") + curl.url_strerror(rc);
        return check;
    }
    char* raw_scheme = nullptr;
    curl.url_get(parsed.get(), CURLUPART_SCHEME, &raw_scheme, 0);
    std::unique_ptr<char, PartDeleter> scheme_part(raw_scheme);
    std::string scheme = raw_scheme ? raw_scheme : "";
    // A missing scheme arrives as "" and is refused like an unknown one.
    if (check.refusal = scheme_refusal(scheme); !check.refusal.empty())
        return check;
    char* raw_host = nullptr;
    if (curl.url_get(parsed.get(), CURLUPART_HOST, &raw_host, 0) != CURLUE_OK) {
        check.refusal = "invalid URL: no host";
        return check;
    }
    std::unique_ptr<char, PartDeleter> host_part(raw_host);
    return judge_host(scheme, raw_host);
}

}
