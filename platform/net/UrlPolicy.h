// Which URLs the client may fetch: https anywhere, plain http only on this machine's loopback.
#pragma once

#include <string>
#include <string_view>

namespace platform::net {

struct UrlCheck {
    bool allowed = false;
    bool loopback = false; // the host is this machine: no proxy applies
    std::string refusal;   // why not, when !allowed
};

UrlCheck check_url(std::string_view url);

}
