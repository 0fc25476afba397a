// The side panel's slide.
#include "frame/MovePanelWithAnimation.h"

#include "frame/BackButtonHandler.h"
#include "platform/ui/ScreenHost.h"

#include <algorithm>

MATKA_CONTROLLER(MovePanelWithAnimation);

void MovePanelWithAnimation::describe(platform::Describe<MovePanelWithAnimation>& d)
{
    d.field("panel", &MovePanelWithAnimation::panel);
    d.op("MovePanel", &MovePanelWithAnimation::MovePanel);
    d.op("MovePanelBack", &MovePanelWithAnimation::MovePanelBack);
}

void MovePanelWithAnimation::MovePanel()
{
    // Set before the delay runs, so a back press during the wait already finds the panel open and
    // sends it back.
    m_slid_in = true;
    if (auto* back = screen().find<BackButtonHandler>())
        back->opened_over(
            panel, [this] { return m_slid_in; }, [this] { MovePanelBack(); });
    start(Slide({ 0, 0 }));
}

void MovePanelWithAnimation::MovePanelBack()
{
    // With the flag cleared, the back key passes over the entry left by MovePanel.
    m_slid_in = false;
    start(Slide({ -750, 0 }));
}

platform::Routine MovePanelWithAnimation::Slide(platform::Vec2 target)
{
    co_await platform::wait_seconds(delay);
    // Read after the delay, so the slide starts from wherever the panel is by then.
    platform::Vec2 from = panel->position;
    double elapsed = 0;
    while (elapsed < animationDuration) {
        // Going from -750 to 0 in 0.5 seconds, 0.25 elapsed gives t = 0.5 and x = -375.
        float t = std::clamp(static_cast<float>(elapsed / animationDuration), 0.0f, 1.0f);
        panel->position = { from.x + (target.x - from.x) * t, from.y + (target.y - from.y) * t };
        // The last frame's duration is what the next-frame wait hands back.
        elapsed += co_await platform::next_frame();
    }
    // The loop ends before t reaches 1, so this lands the panel exactly; a zero duration jumps
    // straight here.
    panel->position = target;
}
