// BackButtonHandler: the stack of opened panels that the device's back key walks back; at the bottom the back key
// ends the application.
#pragma once

#include "platform/ui/Controller.h"

#include <vector>

class BackButtonHandler : public platform::Controller {
public:
    std::vector<platform::Node*> panels;     // the first is the bottom of the stack
    std::vector<platform::Node*> panelStack; // the visible panel on top

    static void describe(platform::Describe<BackButtonHandler>& d);
    void loaded() override;
    void back_pressed() override { HandleBackButton(); }

    void HandleBackButton();
    void OpenPanel(platform::Node* panel);
};
