// Back navigation.
#include "frame/BackButtonHandler.h"

#include "platform/log/Log.h"
#include "platform/ui/ScreenHost.h"

#include <algorithm>

MATKA_CONTROLLER(BackButtonHandler);

void BackButtonHandler::describe(platform::Describe<BackButtonHandler>& d)
{
    d.field("panels", &BackButtonHandler::panels, platform::Need::optional);
    d.field("QuitNote", &BackButtonHandler::QuitNote, platform::Need::optional);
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
    // As on a phone, the back key first closes what was opened last over the stack, so a half-typed bet list is
    // not lost with the whole client. What its own control closed since is passed over.
    while (!m_opened.empty()) {
        Opened last = std::move(m_opened.back());
        m_opened.pop_back();
        if (last.still_open()) {
            last.close();
            return;
        }
    }
    if (panelStack.size() >= 2) {
        panelStack.back()->set_active(false);
        panelStack.pop_back();
        panelStack.back()->set_active(true);
        return;
    }
    // One back key too many while closing sheets must not end the client: as phone apps do, the first press at
    // the bottom only says that a second one, soon after, ends it.
    if (!m_quit_asked) {
        start(AskForSecondBack());
        return;
    }
    platform::log::info("No more panels to go back to, quitting application.");
    screen().request_quit();
}

platform::Routine BackButtonHandler::AskForSecondBack()
{
    m_quit_asked = true;
    if (QuitNote) {
        QuitNote->set_text("Press back again to quit");
        QuitNote->set_active(true);
    }
    co_await platform::wait_seconds(2);
    m_quit_asked = false;
    if (QuitNote)
        QuitNote->set_active(false);
}

void BackButtonHandler::OpenPanel(platform::Node* panel)
{
    if (!panelStack.empty())
        panelStack.back()->set_active(false);
    panelStack.push_back(panel);
    panel->set_active(true);
}

void BackButtonHandler::opened_over(platform::Node* panel)
{
    opened_over(
        panel, [panel] { return panel->shown(); }, [panel] { panel->set_active(false); });
}

void BackButtonHandler::opened_over(
    platform::Node* sheet, std::function<bool()> still_open, std::function<void()> close)
{
    // Opened again, it is the one opened last.
    std::erase_if(m_opened, [sheet](const Opened& opened) { return opened.node == sheet; });
    m_opened.push_back({ sheet, std::move(still_open), std::move(close) });
}

void BackButtonHandler::back_to(platform::Node* panel)
{
    if (std::find(panelStack.begin(), panelStack.end(), panel) != panelStack.end()) {
        while (panelStack.back() != panel) {
            panelStack.back()->set_active(false);
            panelStack.pop_back();
        }
    }
    panel->set_active(true);
}
