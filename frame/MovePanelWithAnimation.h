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

private:
    platform::Routine Slide(platform::Vec2 target);

    bool m_slid_in = false; // the last slide asked for brings the panel in: the back key slides it out
};
