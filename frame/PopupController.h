// PopupController: plain show and hide of popups and panels, outside the back key's stack.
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
};
