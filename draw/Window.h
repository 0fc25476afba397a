// The window (or, offscreen, a window of SDL's "dummy" video driver drawn by the software renderer) with Dear
// ImGui on it: SDL events in, the node tree drawn, frames presented, read back and saved.
//
// Pointer events are read from SDL's event queue, not from SDL's mouse state, so that synthetic events (tests,
// touch screens) act exactly like a mouse. One press or release of the pointer is taken per frame, so that a
// quick tap is seen as a press in one frame and a release in the next. Keys and text after a Tab wait until the
// focus has moved, so that what is typed after it goes to the control it moved to.
#pragma once

#include "draw/Fonts.h"
#include "draw/FrameDiff.h"
#include "draw/Geometry.h"
#include "draw/NodeRenderer.h"
#include "draw/TextEntry.h"
#include "draw/Textures.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Cursor;
struct SDL_Texture;
struct ImGuiContext;

namespace gui {

enum class Display { window, offscreen };

// A window's size in window coordinates (--window-size WxH).
struct WindowSize {
    int width = 0;
    int height = 0;
};

// What the events of one frame asked for.
struct FrameInput {
    bool any = false; // something arrived: the frame must be drawn
    int back_presses = 0;
    int tabs = 0;                   // Tab presses, less Shift+Tab presses
    int enters = 0;                 // Enter presses: the focused button or the panel's main action
    int lines = 0;                  // Down arrow presses, less Up arrow presses: a list scrolls by a line each
    int pages = 0;                  // PageDown presses, less PageUp presses
    bool quit = false;              // the window was closed
    std::vector<std::string> links; // matka:// addresses handed over by later starts of the program
};

class Window {
public:
    // Null with the reason in error when SDL cannot give a window and a renderer, or a window would not be seen
    // (no display). Without a size a window fits the desktop and an offscreen one is the canvas's own size.
    static std::unique_ptr<Window> open(
        Display display, const std::filesystem::path& assets_dir, std::optional<WindowSize> size, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    FrameInput take_events();
    // Hands a link to the window's next frame and brings the window forward then; from any thread.
    static void post_link(std::string link);
    bool events_pending() const;
    // Sleeps until an event arrives or the timeout ends (a negative timeout waits for an event).
    void wait_for_event(int timeout_ms) const;

    Canvas canvas() const;
    // Starts an ImGui frame; input passes are ended with end_input_pass(), drawn ones with present() or, to be
    // drawn again, discard_pass().
    void begin_pass(double frame_seconds);
    void end_input_pass();
    void discard_pass();
    // Whether the last pass drew text the font atlas lacked; the next begin_pass() makes it.
    bool fonts_missing() const { return m_fonts.missing(); }
    // Shows the frame built since begin_pass(). A frame that would show what the window shows already is not
    // drawn again (a picture changing under a panel changes no pixel); false then. Where the last frame's
    // pixels are kept, only the area that changed is drawn again (a countdown's digits).
    bool present();
    // Draws the frames into a texture of the output's size, which keeps their pixels, and shows each by copying
    // it to the window. Chosen by open() where the renderer keeps no pixels between frames (OpenGL clears or
    // swaps its buffers); false when the renderer cannot draw into a texture.
    bool keep_frames_in_texture();
    // Keeps the next presented frame as PNG bytes, for save_png().
    void capture_next_frame();
    // Writes the captured frame as a PNG file; an error text on failure.
    std::optional<std::string> save_png(const std::filesystem::path& file);

    NodeRenderer& renderer() { return *m_renderer; }
    // Where the device's text entry comes from; SDL's text input unless a host brings its own.
    void set_text_entry(std::unique_ptr<TextEntry> entry) { m_entry = std::move(entry); }
    SDL_Window* sdl_window() const { return m_window; }
    // Window coordinates (SDL events) of a point in pixels (drawing).
    float pixels_per_point() const;

private:
    explicit Window(std::filesystem::path assets_dir);
    void update_fonts();
    void make_font_texture(ImFontAtlas& atlas);
    void update_text_input();
    // What decides the pixels besides the draw lists: output size, textures and fonts made, a cleared frame.
    std::uint64_t frame_context(int output_w, int output_h, bool cleared) const;
    void draw_whole(bool cleared);
    void draw_areas(const std::vector<PixelArea>& areas, bool cleared);
    void draw_area(const PixelArea& area, bool cleared);
    // Makes the frame texture the target of drawing, made anew at the output's size; without one, frames are
    // drawn whole into the window.
    void aim_at_frame_texture(int output_w, int output_h);
    void show_frame_texture();

    std::filesystem::path m_assets_dir;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_sdl_renderer = nullptr;
    ImGuiContext* m_imgui = nullptr;
    bool m_backend_ready = false;
    SDL_Cursor* m_cursors[3] = {};
    std::unique_ptr<Textures> m_textures;
    std::unique_ptr<SolidFills> m_fills;
    Fonts m_fonts;
    std::unique_ptr<NodeRenderer> m_renderer;
    std::unique_ptr<TextEntry> m_entry;
    std::optional<EditedField> m_edited; // the field the text entry was last told of
    bool m_capture_next = false;
    // What the presented frame showed, and whether the window must be drawn whole whatever it shows (exposed,
    // resized, a new frame texture).
    FrameDiff m_diff;
    bool m_repaint = true;
    // Where the pixels of the presented frame stay: the software renderer draws into the window's own pixels, and
    // the web build into its canvas, which both stay from frame to frame; other renderers into m_frame_texture.
    enum class KeptFrame { nowhere, in_window, in_texture };
    KeptFrame m_kept = KeptFrame::nowhere;
    SDL_Texture* m_frame_texture = nullptr;
    unsigned long m_font_generation = 0;
    std::vector<std::uint8_t> m_capture;
    SDL_Texture* m_font_texture = nullptr;
};

}
