// The page's visibility, focus and address, watched for the player's return.
#include "web/PaymentReturn.h"

#include <emscripten/emscripten.h>

#include <utility>

namespace {

constexpr const char* funds_link = "matka://funds";

std::function<void(const std::string&)>& hand_over_link()
{
    static std::function<void(const std::string&)> hand_over;
    return hand_over;
}

// A page of the client's own origin opened in a new tab leaves a mark on the page (web/BrowserSystem.cpp); the
// first time the client's tab is seen again, or gets the focus, the mark is taken. The address the page was opened
// at says the same once, and is then put back to /play/ so that a reload does not say it again.
EM_JS(void, watch_for_return, (), {
    const back = function()
    {
        if (!Module.ownPageOpened || document.visibilityState != "visible")
            return;
        Module.ownPageOpened = false;
        _matka_page_returned();
    };
    document.addEventListener("visibilitychange", back);
    window.addEventListener("focus", back);
    if (location.hash == "#funds") {
        history.replaceState(history.state, "", location.pathname + location.search);
        _matka_page_returned();
    }
});

}

extern "C" EMSCRIPTEN_KEEPALIVE void matka_page_returned()
{
    if (hand_over_link())
        hand_over_link()(funds_link);
}

namespace web {

void follow_payment_return(std::function<void(const std::string& link)> hand_over)
{
    hand_over_link() = std::move(hand_over);
    watch_for_return();
}

}
