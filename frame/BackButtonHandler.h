// BackButtonHandler: the stack of opened panels that the device's back key walks back; at the bottom the back key
// asks to be pressed again and then ends the application. Panels and sheets shown over the stack close to the back
// key first, the last one first.
#pragma once

#include "platform/ui/Controller.h"

#include <functional>
#include <vector>

class BackButtonHandler : public platform::Controller {
public:
    std::vector<platform::Node*> panels;     // the first is the bottom of the stack
    std::vector<platform::Node*> panelStack; // the visible panel on top
    platform::Node* QuitNote = nullptr;      // says that a second back key ends the application (optional)

    static void describe(platform::Describe<BackButtonHandler>& d);
    void loaded() override;
    void back_pressed() override { HandleBackButton(); }

    void HandleBackButton();
    void OpenPanel(platform::Node* panel);

    // A panel shown over the stack (a popup, the game menu, a betting panel): the back key hides it while it
    // still shows.
    void opened_over(platform::Node* panel);
    // A sheet that opens and closes its own way (the side panel slides).
    void opened_over(platform::Node* sheet, std::function<bool()> still_open, std::function<void()> close);
    // Hides the panels above panel on the stack and shows panel; a panel not on the stack is only shown.
    void back_to(platform::Node* panel);

private:
    platform::Routine AskForSecondBack();

    struct Opened {
        platform::Node* node;
        std::function<bool()> still_open;
        std::function<void()> close;
    };
    std::vector<Opened> m_opened; // in the order they were opened
    bool m_quit_asked = false;    // the back key at the bottom of the stack asked for a second press
};
