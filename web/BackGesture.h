// The phone's back gesture, and the browser's back button, as the client's back key. The page keeps one history
// entry of its own above the one it was opened at, so that going back stays on the page: it is the back key, and
// the entry is put back. Only when that back key ends the client (at its last panel, pressed twice) does the page
// go back once more and leave.
#pragma once

#include "platform/ui/ScreenHost.h"

#include <functional>

namespace web {

class BackGesture {
public:
    // redraw asks for a frame once the back key has changed what is shown.
    BackGesture(platform::ScreenHost& screen, std::function<void()> redraw);
    BackGesture(const BackGesture&) = delete;
    BackGesture& operator=(const BackGesture&) = delete;

    // The browser went back to the entry below the page's own.
    void went_back();

private:
    platform::ScreenHost& m_screen;
    std::function<void()> m_redraw;
};

}
