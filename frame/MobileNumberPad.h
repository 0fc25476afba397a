// MobileNumberPad and LockNmber: switch text inputs to integers only, with the numeric keypad.
#pragma once

#include "platform/ui/Controller.h"

#include <vector>

class MobileNumberPad : public platform::Controller {
public:
    std::vector<platform::Node*> inputField;

    static void describe(platform::Describe<MobileNumberPad>& d);
    void loaded() override;
};

class LockNmber : public platform::Controller {
public:
    platform::Node* inputField = nullptr;

    static void describe(platform::Describe<LockNmber>& d);
    void loaded() override;
};
