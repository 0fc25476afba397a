// Back navigation.
#include "frame/BackButtonHandler.h"

#include "platform/log/Log.h"
#include "platform/ui/ScreenHost.h"

MATKA_CONTROLLER(BackButtonHandler);

void BackButtonHandler::describe(platform::Describe<BackButtonHandler>& d)
{
    d.field("panels", &BackButtonHandler::panels, platform::Need::optional);
    d.op("HandleBackButton", &BackButtonHandler::HandleBackButton);
    d.op("OpenPanel", &BackButtonHandler::OpenPanel);
}

void BackButtonHandler::loaded()
{
    if (!panels.empty())
        panelStack.push_back(panels.front());
}

void BackButtonHandler::HandleBackButton()
{
    if (panelStack.size() >= 2) {
        panelStack.back()->set_active(false);
        panelStack.pop_back();
        panelStack.back()->set_active(true);
        return;
    }
    platform::log::info("No more panels to go back to, quitting application.");
    screen().request_quit();
}

void BackButtonHandler::OpenPanel(platform::Node* panel)
{
    if (!panelStack.empty())
        panelStack.back()->set_active(false);
    panelStack.push_back(panel);
    panel->set_active(true);
}
