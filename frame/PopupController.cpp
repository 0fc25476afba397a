// Popups.
#include "frame/PopupController.h"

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

void PopupController::ModelOpen(platform::Node* image)
{
    image->set_active(true);
}

void PopupController::ModelClose(platform::Node* image)
{
    image->set_active(false);
}

void PopupController::ModelOpenLobby(platform::Node* image)
{
    image->set_active(true);
}

void PopupController::ModelOpenSilder(platform::Node* image)
{
    // A screen without a side panel still opens what was asked for.
    if (auto* slider = screen().find<MovePanelWithAnimation>())
        slider->MovePanelBack();
    else
        platform::log::warning("No side panel to slide out on this screen");
    image->set_active(true);
}
