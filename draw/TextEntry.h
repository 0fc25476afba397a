// How the device's own text entry comes up for the field being edited: SDL's text input on the desktop (which
// places an input method's window by the field), a text element of the page in the browser (which brings up a
// phone's on-screen keyboard). The window tells it after every frame which field is being edited, if any.
#pragma once

#include "draw/Geometry.h"

#include <string>

namespace gui {

// The keys a field wants.
enum class Keypad {
    text,    // letters and all
    digits,  // an integer-only field: mobile number, OTP, points
    decimal, // an amount in rupees: digits and a decimal point
};

struct EditedField {
    Rect place; // window coordinates (CSS pixels in the browser)
    Keypad keypad = Keypad::text;
    bool secret = false; // a password or OTP: nothing of it is suggested or remembered
    std::string text;    // the field's text as the client holds it
    bool operator==(const EditedField&) const = default;
};

class TextEntry {
public:
    virtual ~TextEntry() = default;
    // A field is being edited: called after every frame that draws one, with the field as that frame left it.
    virtual void edit(const EditedField& field) = 0;
    // No field is being edited any more.
    virtual void stop() = 0;
};

}
