// Numeric inputs.
#include "frame/MobileNumberPad.h"

MATKA_CONTROLLER(MobileNumberPad);
MATKA_CONTROLLER(LockNmber);

void MobileNumberPad::describe(platform::Describe<MobileNumberPad>& d)
{
    d.field("inputField", &MobileNumberPad::inputField);
}

void MobileNumberPad::loaded()
{
    // Marks each listed input; an empty list changes nothing.
    for (platform::Node* field : inputField)
        field->integer_only = true;
}

void LockNmber::describe(platform::Describe<LockNmber>& d)
{
    d.field("inputField", &LockNmber::inputField);
}

void LockNmber::loaded()
{
    // The pointer is used unchecked, so the field must be set before this runs.
    inputField->integer_only = true;
}
