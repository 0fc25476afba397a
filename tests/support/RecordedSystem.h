// System services that record what the client asked of them instead of opening a browser or the clipboard.
#pragma once

#include "platform/sys/SystemServices.h"

#include <string>
#include <vector>

namespace test_support {

class RecordedSystem final : public platform::SystemServices {
public:
    void open_url(const std::string& url) override { opened.push_back(url); }
    void set_clipboard(const std::string& text) override { clipboard = text; }
    std::vector<std::string> opened;
    std::string clipboard;
};

}
