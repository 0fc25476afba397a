// System services behind one interface: opening a URL and the clipboard. The front end provides them.
#pragma once

#include <string>

namespace platform {

class SystemServices {
public:
    virtual ~SystemServices() = default;
    // Hands a URL to the system: the browser, WhatsApp's or Telegram's link, the "tel:" dialer.
    virtual void open_url(const std::string& url) = 0;
    virtual void set_clipboard(const std::string& text) = 0;
};

}
