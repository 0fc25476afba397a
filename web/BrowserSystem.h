// The page's system services: links open in a new tab, text goes to the browser's clipboard.
#pragma once

#include "platform/sys/SystemServices.h"

namespace web {

class BrowserSystem final : public platform::SystemServices {
public:
    void open_url(const std::string& url) override;
    void set_clipboard(const std::string& text) override;
};

}
