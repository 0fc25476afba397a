// The phone's on-screen keyboard: a text element of the page, kept focused at the place of the field being edited,
// brings it up, with a numeric keypad where the field takes digits. What the keyboard types there (keys, text, an
// input method's composed words, pasted text) reaches the client as SDL's key and text events, as a desktop's
// keyboard does; the element always holds the field's text as the client holds it, so that the keyboard edits
// that text. While the keyboard covers part of the page, the canvas moves up to keep the field above it.
#pragma once

#include "draw/TextEntry.h"

namespace web {

class PageKeyboard final : public gui::TextEntry {
public:
    PageKeyboard();
    void edit(const gui::EditedField& field) override;
    void stop() override;
};

}
