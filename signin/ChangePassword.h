// ChangePassword: sends the old and the new password and reports the answer in the message popup.
#pragma once

#include "platform/ui/Controller.h"
#include "service/ActionKey.h"

#include <string>

class ChangePassword : public platform::Controller {
public:
    platform::Node* OldPasswrod = nullptr;
    platform::Node* NewPasswrod = nullptr;

    static void describe(platform::Describe<ChangePassword>& d);
    void PasswrodChange();

private:
    platform::Routine ChangePass(std::string text, std::string text2);

    service::ActionKey m_change; // the password change being sent
};
