// The HTTP client of the web build: the browser's own fetch, reached through emscripten_fetch.
#pragma once

#include "platform/net/Http.h"

#include <chrono>
#include <memory>

namespace platform::net {

// The browser connects by itself and gives no connection time-out of its own, so one limit holds the whole
// exchange, as the desktop's total limit does.
std::unique_ptr<HttpTransport> make_fetch_transport(std::chrono::milliseconds total_timeout);

}
