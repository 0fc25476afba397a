// Links and the clipboard through the browser's own calls.
#include "web/BrowserSystem.h"

#include <emscripten/emscripten.h>

namespace web {

namespace {

// A new tab that cannot reach back into the app's page. A page of the app's own origin is the payment page: the
// player's return from it is watched for (web/PaymentReturn.cpp).
EM_JS(void, open_in_new_tab, (const char* url), {
    const address = new URL(UTF8ToString(url), location.href);
    if (address.origin == location.origin)
        Module.ownPageOpened = true;
    window.open(address.href, "_blank", "noopener");
});

// The browser asks the player's leave only for some pages; a refusal is told on the console, not to the player.
EM_JS(void, copy_to_clipboard, (const char* text), {
    const copied = UTF8ToString(text);
    if (navigator.clipboard)
        navigator.clipboard.writeText(copied).catch(function(e) { console.warn("matka: cannot copy: " + e); });
});

}

void BrowserSystem::open_url(const std::string& url)
{
    open_in_new_tab(url.c_str());
}

void BrowserSystem::set_clipboard(const std::string& text)
{
    copy_to_clipboard(text.c_str());
}

}
