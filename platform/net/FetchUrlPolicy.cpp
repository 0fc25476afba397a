// URL admission in the browser: the URL read with the browser's own parser, so that we judge the URL fetch will
// send.
#include "platform/net/UrlPolicy.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace platform::net {

namespace {

// "scheme host" of an absolute URL (the scheme without its colon, the host as the browser writes it), or "" when
// the browser cannot read it.
EM_JS(char*, browser_url_parts, (const char* url), {
    let parts = "";
    try {
        const parsed = new URL(UTF8ToString(url));
        parts = parsed.protocol.slice(0, -1) + " " + parsed.hostname;
    } catch (e) { }
    const size = lengthBytesUTF8(parts) + 1;
    const text = _malloc(size);
    stringToUTF8(parts, text, size);
    return text;
});

}

UrlCheck check_url(std::string_view url)
{
    UrlCheck check;
    std::unique_ptr<char, decltype(&std::free)> raw(browser_url_parts(std::string(url).c_str()), &std::free);
    std::string parts = raw.get();
    if (parts.empty()) {
        check.refusal = "invalid URL: " + std::string(url);
        return check;
    }
    std::string scheme = parts.substr(0, parts.find(' '));
    if (check.refusal = scheme_refusal(scheme); !check.refusal.empty())
        return check;
    std::string host = parts.substr(parts.find(' ') + 1);
    if (host.empty()) {
        check.refusal = "invalid URL: no host";
        return check;
    }
    return judge_host(scheme, host);
}

}
