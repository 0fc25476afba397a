// The page's text element and its way into SDL's event queue.
#include "web/PageKeyboard.h"

#include <SDL.h>
#include <emscripten/emscripten.h>

#include <cstring>
#include <string_view>

namespace {

// Makes the element and follows it; each change of its text is told to the client as the keys and text that make
// it from the text it held before (its end is where the keyboard types).
EM_JS(void, install_page_keyboard, (), {
    const field = document.createElement("input");
    field.id = "keyboard";
    field.className = "keyboard";
    field.autocomplete = "off";
    field.spellcheck = false;
    field.setAttribute("autocorrect", "off");
    field.setAttribute("autocapitalize", "off");
    field.setAttribute("aria-hidden", "true");
    field.tabIndex = -1;
    document.body.appendChild(field);
    const canvas = Module.canvas;
    const state = { field : field, seen : "", composing : false, place : null };
    Module.pageKeyboard = state;

    // SDL's scancodes of the keys that edit or leave a field.
    const keys = {
        Backspace : 42,
        Delete : 76,
        Enter : 40,
        Tab : 43,
        Escape : 41,
        ArrowLeft : 80,
        ArrowRight : 79,
        ArrowUp : 82,
        ArrowDown : 81,
        Home : 74,
        End : 77
    };
    const typed = function(text)
    {
        const size = lengthBytesUTF8(text) + 1;
        const utf8 = _malloc(size);
        stringToUTF8(text, utf8, size);
        _matka_page_text(utf8);
        _free(utf8);
    };
    const changed = function()
    {
        const before = Array.from(state.seen);
        const after = Array.from(field.value);
        let same = 0;
        while (same < before.length && same < after.length && before[same] == after[same])
            ++same;
        for (let i = same; i < before.length; ++i)
            _matka_page_key(keys.Backspace, 0);
        if (same < after.length)
            typed(after.slice(same).join(""));
        state.seen = field.value;
    };
    field.addEventListener(
        "compositionstart", function() { state.composing = true; });
    field.addEventListener(
        "compositionend", function() {
            state.composing = false;
            changed();
        });
    field.addEventListener(
        "input", function(event) {
            if (!state.composing && !event.isComposing)
                changed();
        });
    // SDL listens for keys on the window, and would take the keyboard's typing from the element: none go past it.
    field.addEventListener(
        "keydown", function(event) {
            event.stopPropagation();
            if (event.isComposing || event.keyCode == 229 || !(event.key in keys))
                return;
            event.preventDefault();
            _matka_page_key(keys[event.key], event.shiftKey ? 1 : 0);
        });
    field.addEventListener(
        "keyup", function(event) { event.stopPropagation(); });
    field.addEventListener(
        "keypress", function(event) { event.stopPropagation(); });

    // The keyboard takes the bottom of the visual viewport: the canvas moves up just enough for the field.
    state.keepInView = function()
    {
        const view = window.visualViewport;
        let shift = 0;
        if (state.place && view) {
            const margin = 8;
            shift = Math.max(0, state.place.y + state.place.h + margin - (view.offsetTop + view.height));
        }
        canvas.style.transform = shift ? "translateY(" + -shift + "px)" : "";
        if (state.place) {
            field.style.left = state.place.x + "px";
            field.style.top = state.place.y - shift + "px";
            field.style.width = state.place.w + "px";
            field.style.height = state.place.h + "px";
        }
    };
    if (window.visualViewport) {
        window.visualViewport.addEventListener("resize", state.keepInView);
        window.visualViewport.addEventListener("scroll", state.keepInView);
    }
});

EM_JS(void, edit_in_page, (float x, float y, float w, float h, int keypad, int secret, const char* text), {
    const state = Module.pageKeyboard;
    const field = state.field;
    const type = secret ? "password" : "text";
    if (field.type != type)
        field.type = type;
    field.inputMode = [ "text", "numeric", "decimal" ][keypad];
    const held = UTF8ToString(text);
    if (!state.composing && field.value != held) {
        field.value = held;
        state.seen = held;
        field.setSelectionRange(held.length, held.length);
    }
    state.place = { x : x, y : y, w : w, h : h };
    state.keepInView();
    if (document.activeElement != field)
        field.focus({ preventScroll : true });
});

EM_JS(void, stop_in_page, (), {
    const state = Module.pageKeyboard;
    state.place = null;
    state.composing = false;
    state.keepInView();
    if (document.activeElement == state.field)
        state.field.blur();
});

void push_key(SDL_EventType type, SDL_Scancode key, Uint16 modifiers)
{
    SDL_Event event {};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = key;
    event.key.keysym.sym = SDL_GetKeyFromScancode(key);
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
}

}

extern "C" {

// A key of the page's keyboard, pressed and let go.
EMSCRIPTEN_KEEPALIVE void matka_page_key(int scancode, int shift)
{
    if (scancode <= SDL_SCANCODE_UNKNOWN || scancode >= SDL_NUM_SCANCODES)
        return;
    const auto key = static_cast<SDL_Scancode>(scancode);
    const Uint16 modifiers = shift ? KMOD_LSHIFT : KMOD_NONE;
    push_key(SDL_KEYDOWN, key, modifiers);
    push_key(SDL_KEYUP, key, modifiers);
}

// Text the page's keyboard typed, as SDL's text events, each of whole characters within an event's room.
EMSCRIPTEN_KEEPALIVE void matka_page_text(const char* utf8)
{
    std::string_view text(utf8);
    constexpr std::size_t room = sizeof(SDL_TextInputEvent::text) - 1;
    while (!text.empty()) {
        std::size_t length = std::min(room, text.size());
        // Back to the start of a character: continuation bytes are 10xxxxxx.
        while (length < text.size() && length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
        SDL_Event event {};
        event.type = SDL_TEXTINPUT;
        std::memcpy(event.text.text, text.data(), length);
        SDL_PushEvent(&event);
        text.remove_prefix(length);
    }
}
}

namespace web {

PageKeyboard::PageKeyboard()
{
    install_page_keyboard();
}

void PageKeyboard::edit(const gui::EditedField& field)
{
    edit_in_page(field.place.x, field.place.y, field.place.w, field.place.h, static_cast<int>(field.keypad),
        field.secret ? 1 : 0, field.text.c_str());
}

void PageKeyboard::stop()
{
    stop_in_page();
}

}
