// MovePanelWithAnimation: slides the side panel in (to 0, 0) and out (to -750, 0), linearly in time.
#pragma once

#include "platform/ui/Controller.h"

class MovePanelWithAnimation : public platform::Controller {
public:
    platform::Node* panel = nullptr;
    float animationDuration = 0.5f; // seconds of one slide
    float delay = 0.5f;             // seconds before a slide starts

    static void describe(platform::Describe<MovePanelWithAnimation>& d);
    void MovePanel();
    void MovePanelBack();

    // The side panel stops being drawn at once, so that the sheet its entry opened shows; its slide out goes on
    // out of sight, and it is shown again where that slide leaves it.
    void give_way();

private:
    platform::Routine Slide(platform::Vec2 target);
    // Taps reach only the side panel while it is in or moving.
    void hold_taps();

    bool m_slid_in = false;  // the last slide asked for brings the panel in: the back key slides it out
    int m_slides = 0;        // slides started and not yet ended
    bool m_gave_way = false; // hidden until its slide out ends or it is slid in again
};
