// Popups.
#include "frame/PopupController.h"

#include "frame/BackButtonHandler.h"
#include "frame/MovePanelWithAnimation.h"
#include "platform/log/Log.h"
#include "platform/ui/ScreenHost.h"

MATKA_CONTROLLER(PopupController);

void PopupController::describe(platform::Describe<PopupController>& d)
{
    d.op("ModelOpen", &PopupController::ModelOpen);
    d.op("ModelClose", &PopupController::ModelClose);
    d.op("ModelOpenLobby", &PopupController::ModelOpenLobby);
    d.op("ModelOpenSilder", &PopupController::ModelOpenSilder);
}

// What is shown here is closed by the back key before the panel under it.
void PopupController::opened_over_stack(platform::Node* image)
{
    if (auto* back = screen().find<BackButtonHandler>())
        back->opened_over(image);
}

void PopupController::ModelOpen(platform::Node* image)
{
    image->set_active(true);
    opened_over_stack(image);
}

void PopupController::ModelClose(platform::Node* image)
{
    image->set_active(false);
}

void PopupController::ModelOpenLobby(platform::Node* image)
{
    image->set_active(true);
    opened_over_stack(image);
}

void PopupController::ModelOpenSilder(platform::Node* image)
{
    // A screen without a side panel still opens what was asked for.
    if (auto* slider = screen().find<MovePanelWithAnimation>()) {
        slider->MovePanelBack();
        // The sheet its entry opens shows at once: a side panel still drawn over it would take the taps meant for
        // the sheet.
        slider->give_way();
    } else
        platform::log::warning("No side panel to slide out on this screen");
    image->set_active(true);
    opened_over_stack(image);
}
