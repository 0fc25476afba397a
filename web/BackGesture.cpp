// Going back in the page's history.
#include "web/BackGesture.h"

#include <emscripten/emscripten.h>

namespace {

web::BackGesture* gesture = nullptr;

// A reload finds the page's own entry on top already; it is pushed only when missing.
EM_JS(void, hold_history_entry, (), {
    if (!(history.state && history.state.matka == "back"))
        history.pushState({ matka : "back" }, "");
    if (Module.backGestureHeard)
        return;
    Module.backGestureHeard = true;
    window.addEventListener(
        "popstate", function() { _matka_page_back(); });
});

EM_JS(void, leave_page, (), { history.back(); });

}

extern "C" EMSCRIPTEN_KEEPALIVE void matka_page_back()
{
    if (gesture)
        gesture->went_back();
}

namespace web {

BackGesture::BackGesture(platform::ScreenHost& screen, std::function<void()> redraw)
    : m_screen(screen), m_redraw(std::move(redraw))
{
    gesture = this;
    hold_history_entry();
}

void BackGesture::went_back()
{
    if (!m_screen.quit_requested())
        m_screen.press_back();
    m_redraw();
    if (m_screen.quit_requested())
        leave_page();
    else
        hold_history_entry();
}

}
