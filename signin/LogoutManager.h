// LogoutManager: forgets the token on this device and returns to the sign-in screen.
#pragma once

#include "platform/ui/Controller.h"

class LogoutManager : public platform::Controller {
public:
    static void describe(platform::Describe<LogoutManager>& d);
    void Logout();
    void LoadLoginScreen();
};
