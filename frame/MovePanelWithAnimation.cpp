// The side panel's slide.
#include "frame/MovePanelWithAnimation.h"

#include "frame/BackButtonHandler.h"
#include "platform/ui/ScreenHost.h"

#include <algorithm>

// Slides a panel in and out with one routine per request. MovePanel and MovePanelBack record the
// wanted side before starting Slide, which counts itself while it runs; together these decide
// whether the panel holds taps. A panel hidden by give_way comes back with the next MovePanel, or
// when the last running slide ends with the panel out.
MATKA_CONTROLLER(MovePanelWithAnimation);

void MovePanelWithAnimation::describe(platform::Describe<MovePanelWithAnimation>& d)
{
    d.field("panel", &MovePanelWithAnimation::panel);
    d.op("MovePanel", &MovePanelWithAnimation::MovePanel);
    d.op("MovePanelBack", &MovePanelWithAnimation::MovePanelBack);
}

void MovePanelWithAnimation::MovePanel()
{
    m_slid_in = true;
    if (m_gave_way) {
        m_gave_way = false;
        panel->set_active(true);
    }
    if (auto* back = screen().find<BackButtonHandler>())
        back->opened_over(
            panel, [this] { return m_slid_in; }, [this] { MovePanelBack(); });
    start(Slide({ 0, 0 }));
}

void MovePanelWithAnimation::MovePanelBack()
{
    m_slid_in = false;
    start(Slide({ -750, 0 }));
}

void MovePanelWithAnimation::give_way()
{
    m_gave_way = true;
    panel->set_active(false);
    hold_taps();
}

void MovePanelWithAnimation::hold_taps()
{
    panel->holds_taps = !m_gave_way && (m_slid_in || m_slides > 0);
}

platform::Routine MovePanelWithAnimation::Slide(platform::Vec2 target)
{
    ++m_slides;
    hold_taps();
    co_await platform::wait_seconds(delay);
    // Read after the delay, so the slide starts from where the panel is by then.
    platform::Vec2 from = panel->position;
    double elapsed = 0;
    while (elapsed < animationDuration) {
        // Sliding out from 0, 0.25 s of 0.5 s gives t = 0.5 and x = -375.
        float t = std::clamp(static_cast<float>(elapsed / animationDuration), 0.0f, 1.0f);
        panel->position = { from.x + (target.x - from.x) * t, from.y + (target.y - from.y) * t };
        // The last frame's duration is what the next-frame wait hands back.
        elapsed += co_await platform::next_frame();
    }
    // The loop can end short of t = 1, so the target is set exactly.
    panel->position = target;
    --m_slides;
    if (m_gave_way && m_slides == 0 && !m_slid_in) {
        m_gave_way = false;
        panel->set_active(true);
    }
    hold_taps();
}
