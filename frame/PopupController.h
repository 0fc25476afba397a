// PopupController: plain show and hide of popups and panels over the back key's stack; the back key closes the
// one shown last.
#pragma once

#include "platform/ui/Controller.h"

class PopupController : public platform::Controller {
public:
    static void describe(platform::Describe<PopupController>& d);
    void ModelOpen(platform::Node* image);
    void ModelClose(platform::Node* image);
    void ModelOpenLobby(platform::Node* image);
    // Slides the side panel out and shows image at once.
    void ModelOpenSilder(platform::Node* image);

private:
    void opened_over_stack(platform::Node* image);
};
