// SDL and Dear ImGui set-up, events and presenting.
#include "draw/Window.h"

#include "draw/Png.h"
#include "platform/log/Log.h"
#include "platform/ui/Picture.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif
#include <SDL_opengl.h>
#include <imgui.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <memory>
#include <string_view>

namespace gui {

namespace {

#ifdef __EMSCRIPTEN__
// A page's WebGL canvas is cleared after each frame the browser shows unless its context is made to keep the pixels.
// Kept, a frame draws only what changed straight into the canvas, as into the software renderer's window; a frame
// texture instead would be copied over the whole canvas each frame, at a phone's pixel ratio the dearest part of an
// idle page's second.
void keep_canvas_pixels()
{
    EM_ASM({ EGL.contextAttributes.preserveDrawingBuffer = true; });
}
#endif

// Around the canvas when the window's shape is not the phone's: a shade darker than the screens' background.
constexpr Uint8 letterbox[3] = { 0x06, 0x09, 0x14 };
// Rows of a captured frame read at a time: a small share of a frame, few enough calls to stay quick.
constexpr int capture_band_rows = 32;
// Rows of the font texture made at a time.
constexpr int font_band_rows = 64;
// Below three quarters of the canvas the secondary text falls under ten pixels and can no longer be read.
constexpr float smallest_readable_scale = 0.75f;
constexpr int icon_side = 64;

// The program's own icon (assets/pictures/README.md tells how it was drawn), for the window's title bar and the
// desktop's task switcher. X takes the icon in one request, which a 256 x 256 picture outgrows, so it goes at
// 64 x 64, each pixel the average of the block of the picture it stands for.
void set_icon(SDL_Window* window, const std::filesystem::path& assets_dir)
{
    auto icon = platform::load_picture_file(assets_dir / "pictures" / "app-icon.png");
    if (!icon || icon->width < icon_side || icon->height < icon_side) {
        platform::log::warning("The window has no icon: pictures/app-icon.png cannot be read");
        return;
    }
    const std::vector<std::uint8_t>& pixels = icon->pixels();
    const int block_w = icon->width / icon_side;
    const int block_h = icon->height / icon_side;
    std::vector<std::uint8_t> small(static_cast<std::size_t>(icon_side * icon_side * 4));
    for (int y = 0; y < icon_side; ++y) {
        for (int x = 0; x < icon_side; ++x) {
            int sum[4] = {};
            for (int dy = 0; dy < block_h; ++dy) {
                for (int dx = 0; dx < block_w; ++dx) {
                    std::size_t at = (static_cast<std::size_t>(y * block_h + dy) * static_cast<std::size_t>(icon->width)
                                         + static_cast<std::size_t>(x * block_w + dx))
                        * 4;
                    for (int c = 0; c < 4; ++c)
                        sum[c] += pixels[at + static_cast<std::size_t>(c)];
                }
            }
            for (int c = 0; c < 4; ++c)
                small[static_cast<std::size_t>((y * icon_side + x) * 4 + c)]
                    = static_cast<std::uint8_t>(sum[c] / (block_w * block_h));
        }
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        small.data(), icon_side, icon_side, 32, icon_side * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface)
        return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

const char* clipboard_text(void*)
{
    static char* last = nullptr;
    if (last)
        SDL_free(last);
    last = SDL_GetClipboardText();
    return last;
}

void set_clipboard_text(void*, const char* text)
{
    SDL_SetClipboardText(text);
}

void map_keys(ImGuiIO& io)
{
    io.KeyMap[ImGuiKey_Tab] = SDL_SCANCODE_TAB;
    io.KeyMap[ImGuiKey_LeftArrow] = SDL_SCANCODE_LEFT;
    io.KeyMap[ImGuiKey_RightArrow] = SDL_SCANCODE_RIGHT;
    io.KeyMap[ImGuiKey_UpArrow] = SDL_SCANCODE_UP;
    io.KeyMap[ImGuiKey_DownArrow] = SDL_SCANCODE_DOWN;
    io.KeyMap[ImGuiKey_PageUp] = SDL_SCANCODE_PAGEUP;
    io.KeyMap[ImGuiKey_PageDown] = SDL_SCANCODE_PAGEDOWN;
    io.KeyMap[ImGuiKey_Home] = SDL_SCANCODE_HOME;
    io.KeyMap[ImGuiKey_End] = SDL_SCANCODE_END;
    io.KeyMap[ImGuiKey_Insert] = SDL_SCANCODE_INSERT;
    io.KeyMap[ImGuiKey_Delete] = SDL_SCANCODE_DELETE;
    io.KeyMap[ImGuiKey_Backspace] = SDL_SCANCODE_BACKSPACE;
    io.KeyMap[ImGuiKey_Space] = SDL_SCANCODE_SPACE;
    io.KeyMap[ImGuiKey_Enter] = SDL_SCANCODE_RETURN;
    io.KeyMap[ImGuiKey_Escape] = SDL_SCANCODE_ESCAPE;
    io.KeyMap[ImGuiKey_KeyPadEnter] = SDL_SCANCODE_KP_ENTER;
    io.KeyMap[ImGuiKey_A] = SDL_SCANCODE_A;
    io.KeyMap[ImGuiKey_C] = SDL_SCANCODE_C;
    io.KeyMap[ImGuiKey_V] = SDL_SCANCODE_V;
    io.KeyMap[ImGuiKey_X] = SDL_SCANCODE_X;
    io.KeyMap[ImGuiKey_Y] = SDL_SCANCODE_Y;
    io.KeyMap[ImGuiKey_Z] = SDL_SCANCODE_Z;
}

// Whether the renderer is OpenGL drawn on the CPU (Mesa's llvmpipe, softpipe or swrast, as on a server's X or
// without a GPU driver).
bool draws_gl_on_the_cpu(SDL_Renderer* renderer)
{
    SDL_RendererInfo info {};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0
        || !SDL_GL_GetCurrentContext())
        return false;
    auto get_string = reinterpret_cast<const GLubyte*(APIENTRY*)(GLenum)>(SDL_GL_GetProcAddress("glGetString"));
    const GLubyte* name = get_string ? get_string(GL_RENDERER) : nullptr;
    if (!name)
        return false;
    std::string_view text(reinterpret_cast<const char*>(name));
    for (std::string_view software : { "llvmpipe", "softpipe", "Software Rasterizer" }) {
        if (text.find(software) != std::string_view::npos)
            return true;
    }
    return false;
}

// SDL's text input, which places an input method's window by the field.
class SdlTextEntry final : public TextEntry {
public:
    void edit(const EditedField& field) override
    {
        SDL_Rect rect { static_cast<int>(field.place.x), static_cast<int>(field.place.y),
            static_cast<int>(field.place.w), static_cast<int>(field.place.h) };
        SDL_SetTextInputRect(&rect);
        if (!m_on)
            SDL_StartTextInput();
        m_on = true;
    }
    void stop() override
    {
        SDL_StopTextInput();
        m_on = false;
    }

private:
    bool m_on = false;
};

// A phone-shaped window that fits the desktop.
void window_size(int& width, int& height)
{
    width = static_cast<int>(canvas_width);
    height = static_cast<int>(canvas_height);
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && usable.h - 48 < height) {
        float fit = static_cast<float>(usable.h - 48) / canvas_height;
        width = static_cast<int>(canvas_width * fit);
        height = static_cast<int>(canvas_height * fit);
    }
}

}

Window::Window(std::filesystem::path assets_dir)
    : m_assets_dir(std::move(assets_dir)), m_entry(std::make_unique<SdlTextEntry>())
{ }

std::unique_ptr<Window> Window::open(
    Display display, const std::filesystem::path& assets_dir, std::optional<WindowSize> size, std::string& error)
{
    if (display == Display::offscreen) {
        // Drawn into memory: no display and no GL stack are loaded.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<Window> window(new Window(assets_dir));
    // Without a display SDL falls back to drivers whose windows nobody sees; a player's window must be seen.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (display == Display::window && (driver == "offscreen" || driver == "dummy")) {
        error = "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset or cannot be reached)";
        return nullptr;
    }
    int width = static_cast<int>(canvas_width);
    int height = static_cast<int>(canvas_height);
    if (size) {
        width = size->width;
        height = size->height;
    } else if (display == Display::window) {
        window_size(width, height);
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    window->m_window = SDL_CreateWindow("Matka", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window->m_window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
#ifdef __EMSCRIPTEN__
    keep_canvas_pixels();
#endif
    if (display == Display::window) {
        window->m_sdl_renderer
            = SDL_CreateRenderer(window->m_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        // OpenGL on the CPU draws the same frames at more cost than SDL's software renderer, and keeps no pixels
        // between them. On X the software renderer's pixels are shown as they are; a renderer asked for by name
        // (SDL_RENDER_DRIVER) is kept.
        if (window->m_sdl_renderer && driver == "x11" && !SDL_GetHint(SDL_HINT_RENDER_DRIVER)
            && draws_gl_on_the_cpu(window->m_sdl_renderer)) {
            SDL_DestroyRenderer(window->m_sdl_renderer);
            window->m_sdl_renderer = nullptr;
            // The window's pixels go to X as they are, not through that same OpenGL again.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
    }
    if (!window->m_sdl_renderer)
        window->m_sdl_renderer = SDL_CreateRenderer(window->m_window, -1, SDL_RENDERER_SOFTWARE);
    if (!window->m_sdl_renderer) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return nullptr;
    }
    // Set once the renderer is made: making an OpenGL one may make the window anew.
    // The player's resizing stops at the smallest readable size; a window opened smaller (asked for with
    // --window-size, or fitting a small desktop) keeps its size as its smallest.
    int minimum_width = static_cast<int>(std::ceil(canvas_width * smallest_readable_scale));
    int minimum_height = static_cast<int>(std::ceil(canvas_height * smallest_readable_scale));
    SDL_SetWindowMinimumSize(window->m_window, std::min(minimum_width, width), std::min(minimum_height, height));
    set_icon(window->m_window, assets_dir);

    window->m_imgui = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // A steady caret: a blinking one would need frames while nothing else happens.
    io.ConfigInputTextCursorBlink = false;
    io.BackendPlatformName = "matka_sdl2_events";
    io.SetClipboardTextFn = set_clipboard_text;
    io.GetClipboardTextFn = clipboard_text;
    map_keys(io);
    ImGui::GetStyle().AntiAliasedLinesUseTex = false;
    ImGui_ImplSDLRenderer_Init(window->m_sdl_renderer);

    if (display == Display::window) {
        window->m_cursors[0] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
        window->m_cursors[1] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
        window->m_cursors[2] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_IBEAM);
    }
#ifdef __EMSCRIPTEN__
    window->m_kept = KeptFrame::in_window;
#else
    SDL_RendererInfo info {};
    if (SDL_GetRendererInfo(window->m_sdl_renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0)
        window->m_kept = KeptFrame::in_window;
    else
        window->keep_frames_in_texture();
#endif
    // Text input starts when a field is focused, so that a desktop's input method stays out of the way.
    SDL_StopTextInput();
    window->m_textures = std::make_unique<Textures>(window->m_sdl_renderer);
    window->m_fills = std::make_unique<SolidFills>(window->m_sdl_renderer);
    window->m_renderer = std::make_unique<NodeRenderer>(window->m_fonts, *window->m_textures, *window->m_fills);
    // The font atlas is made by the first pass, once the first screen's text is known.
    return window;
}

Window::~Window()
{
    m_renderer.reset();
    m_fills.reset();
    m_textures.reset();
    if (m_frame_texture)
        SDL_DestroyTexture(m_frame_texture);
    if (m_font_texture)
        SDL_DestroyTexture(m_font_texture);
    if (m_imgui) {
        ImGui_ImplSDLRenderer_Shutdown();
        ImGui::DestroyContext(m_imgui);
    }
    for (SDL_Cursor* cursor : m_cursors) {
        if (cursor)
            SDL_FreeCursor(cursor);
    }
    if (m_sdl_renderer)
        SDL_DestroyRenderer(m_sdl_renderer);
    if (m_window)
        SDL_DestroyWindow(m_window);
    SDL_Quit();
}

float Window::pixels_per_point() const
{
    int window_w = 0, window_h = 0, pixel_w = 0, pixel_h = 0;
    SDL_GetWindowSize(m_window, &window_w, &window_h);
    SDL_GetRendererOutputSize(m_sdl_renderer, &pixel_w, &pixel_h);
    return window_w > 0 ? static_cast<float>(pixel_w) / static_cast<float>(window_w) : 1.0f;
}

Canvas Window::canvas() const
{
    int pixel_w = 0, pixel_h = 0;
    SDL_GetRendererOutputSize(m_sdl_renderer, &pixel_w, &pixel_h);
    return Canvas(static_cast<float>(pixel_w), static_cast<float>(pixel_h));
}

bool Window::events_pending() const
{
    SDL_PumpEvents();
    return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE;
}

void Window::wait_for_event(int timeout_ms) const
{
    if (timeout_ms < 0)
        SDL_WaitEvent(nullptr);
    else
        SDL_WaitEventTimeout(nullptr, timeout_ms);
}

// The event that carries a link handed over by a later start of the program; registered once.
static Uint32 link_event_type()
{
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}

void Window::post_link(std::string link)
{
    SDL_Event event {};
    event.type = link_event_type();
    event.user.data1 = new std::string(std::move(link));
    if (SDL_PushEvent(&event) != 1)
        delete static_cast<std::string*>(event.user.data1);
}

FrameInput Window::take_events()
{
    FrameInput input;
    ImGuiIO& io = ImGui::GetIO();
    float ratio = pixels_per_point();
    bool button_changed = false;
    // Keys and text wait while the focus moves, so that they reach the control that shows it.
    bool focus_moving = m_renderer->focus_moving();
    // Dear ImGui sees a key as it stands at the frame's start: a key let go in the frame it went down (a phone's
    // keyboard sends both at once), or pressed again in the frame it was let go, changes in the next frame.
    std::vector<SDL_Scancode> keys_changed;
    SDL_Event event;
    SDL_PumpEvents();
    while (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        bool is_button = event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP;
        bool is_typing = event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_TEXTINPUT;
        bool key_changed_again = (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)
            && std::find(keys_changed.begin(), keys_changed.end(), event.key.keysym.scancode) != keys_changed.end();
        if ((is_button && button_changed) || (is_typing && focus_moving) || key_changed_again)
            break; // a later frame sees it
        SDL_PollEvent(&event);
        input.any = true;
        if (event.type == link_event_type()) {
            std::unique_ptr<std::string> link(static_cast<std::string*>(event.user.data1));
            input.links.push_back(std::move(*link));
            // The player comes back by the link: the window comes forward to take them.
            if ((SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) != 0)
                SDL_RestoreWindow(m_window);
            SDL_RaiseWindow(m_window);
            continue;
        }
        switch (event.type) {
        case SDL_QUIT:
            input.quit = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_LEAVE)
                io.MousePos = { -FLT_MAX, -FLT_MAX };
            if (event.window.event != SDL_WINDOWEVENT_ENTER && event.window.event != SDL_WINDOWEVENT_LEAVE
                && event.window.event != SDL_WINDOWEVENT_FOCUS_GAINED
                && event.window.event != SDL_WINDOWEVENT_FOCUS_LOST)
                m_repaint = true; // exposed, resized, shown: what was on screen may be gone
            break;
        case SDL_RENDER_TARGETS_RESET:
            m_repaint = true; // the frame texture lost its pixels
            break;
        case SDL_MOUSEMOTION:
            io.MousePos = { static_cast<float>(event.motion.x) * ratio, static_cast<float>(event.motion.y) * ratio };
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.button != SDL_BUTTON_LEFT)
                break;
            io.MousePos = { static_cast<float>(event.button.x) * ratio, static_cast<float>(event.button.y) * ratio };
            io.MouseDown[0] = event.type == SDL_MOUSEBUTTONDOWN;
            button_changed = true;
            break;
        case SDL_MOUSEWHEEL:
            io.MouseWheel += static_cast<float>(event.wheel.y);
            break;
        case SDL_TEXTINPUT:
            io.AddInputCharactersUTF8(event.text.text);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            SDL_Scancode key = event.key.keysym.scancode;
            // The device's back key: Escape on a desktop, AC Back where SDL reports one. ImGui never sees it, so
            // a field being edited keeps its text.
            if (key == SDL_SCANCODE_ESCAPE || key == SDL_SCANCODE_AC_BACK) {
                if (event.type == SDL_KEYDOWN && event.key.repeat == 0)
                    ++input.back_presses;
                break;
            }
            Uint16 mod = event.key.keysym.mod;
            // Tab moves between fields and Enter runs the main action, both in layout order (the node tree's, not
            // ImGui's); a field being edited keeps its focus and text.
            if (key == SDL_SCANCODE_TAB) {
                if (event.type == SDL_KEYDOWN) {
                    input.tabs += (mod & KMOD_SHIFT) ? -1 : 1;
                    focus_moving = true;
                }
                break;
            }
            if (key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER) {
                if (event.type == SDL_KEYDOWN && event.key.repeat == 0)
                    ++input.enters;
                break;
            }
            // The arrows up and down and the page keys scroll lists; a held key goes on scrolling. A field is one
            // line, so it has no use for them.
            if (key == SDL_SCANCODE_UP || key == SDL_SCANCODE_DOWN) {
                if (event.type == SDL_KEYDOWN)
                    input.lines += key == SDL_SCANCODE_DOWN ? 1 : -1;
                break;
            }
            if (key == SDL_SCANCODE_PAGEUP || key == SDL_SCANCODE_PAGEDOWN) {
                if (event.type == SDL_KEYDOWN)
                    input.pages += key == SDL_SCANCODE_PAGEDOWN ? 1 : -1;
                break;
            }
            if (key >= 0 && key < static_cast<int>(IM_ARRAYSIZE(io.KeysDown)))
                io.KeysDown[key] = event.type == SDL_KEYDOWN;
            keys_changed.push_back(key);
            io.KeyShift = (mod & KMOD_SHIFT) != 0;
            io.KeyCtrl = (mod & KMOD_CTRL) != 0;
            io.KeyAlt = (mod & KMOD_ALT) != 0;
            io.KeySuper = (mod & KMOD_GUI) != 0;
            break;
        }
        default:
            break;
        }
    }
    return input;
}

void Window::update_fonts()
{
    float scale = canvas().scale();
    if (!m_backend_ready || scale != m_fonts.scale())
        m_fonts.set_scale(scale);
    if (m_backend_ready && !m_fonts.missing())
        return;
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    m_fonts.build(atlas, m_assets_dir);
    ++m_font_generation;
    make_font_texture(atlas);
    // The texture holds the glyphs now; what built them is not needed again, and its pages go back.
    m_fonts.release_build_data(atlas);
    // The browser's heap only grows, and has no trim.
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
    m_backend_ready = true;
}

void Window::make_font_texture(ImFontAtlas& atlas)
{
    if (m_font_texture)
        SDL_DestroyTexture(m_font_texture);
    atlas.SetTexID(nullptr);
    unsigned char* alpha = nullptr;
    int width = 0, height = 0;
    atlas.GetTexDataAsAlpha8(&alpha, &width, &height);
    m_font_texture = SDL_CreateTexture(m_sdl_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!m_font_texture) {
        platform::log::warning(std::string("Cannot make the font texture: ") + SDL_GetError());
        return;
    }
    if (atlas.TexPixelsRGBA32) {
        SDL_UpdateTexture(m_font_texture, nullptr, atlas.TexPixelsRGBA32, width * 4);
    } else {
        // White glyphs whose coverage is their alpha, made a band of rows at a time instead of a whole RGBA copy
        // of the atlas beside its coverage.
        std::vector<std::uint32_t> band(static_cast<std::size_t>(width) * font_band_rows);
        for (int first = 0; first < height; first += font_band_rows) {
            int count = std::min(font_band_rows, height - first);
            const unsigned char* from = alpha + static_cast<std::size_t>(first) * static_cast<std::size_t>(width);
            for (std::size_t i = 0; i < static_cast<std::size_t>(width) * static_cast<std::size_t>(count); ++i)
                band[i] = IM_COL32(255, 255, 255, from[i]);
            SDL_Rect rows { 0, first, width, count };
            SDL_UpdateTexture(m_font_texture, &rows, band.data(), width * 4);
        }
    }
    SDL_SetTextureBlendMode(m_font_texture, SDL_BLENDMODE_BLEND);
    atlas.SetTexID(static_cast<ImTextureID>(m_font_texture));
}

void Window::begin_pass(double frame_seconds)
{
    update_fonts();
    ImGuiIO& io = ImGui::GetIO();
    Canvas now = canvas();
    io.DisplaySize = { now.pixel_width(), now.pixel_height() };
    io.DeltaTime = static_cast<float>(std::max(frame_seconds, 1e-4));
    // The backend's frame start only makes its own font texture, and the font texture here is ours.
    ImGui::NewFrame();
}

void Window::end_input_pass()
{
    ImGui::EndFrame();
    // The wheel is spent by the pass that read it.
    ImGui::GetIO().MouseWheel = 0;
}

void Window::discard_pass()
{
    ImGui::EndFrame();
}

void Window::update_text_input()
{
    std::optional<EditedField> field = m_renderer->focused_input();
    if (field) {
        float ratio = pixels_per_point();
        field->place
            = { field->place.x / ratio, field->place.y / ratio, field->place.w / ratio, field->place.h / ratio };
    }
    if (field != m_edited) {
        if (field)
            m_entry->edit(*field);
        else
            m_entry->stop();
        m_edited = std::move(field);
    }
    if (m_cursors[0])
        SDL_SetCursor(m_cursors[static_cast<int>(m_renderer->pointer_look())]);
}

std::uint64_t Window::frame_context(int output_w, int output_h, bool cleared) const
{
    const std::uint64_t values[] = { static_cast<std::uint64_t>(output_w), static_cast<std::uint64_t>(output_h),
        m_textures->generation(), m_font_generation, cleared };
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (std::uint64_t value : values)
        hash = (hash ^ value) * 0x100000001B3ull;
    return hash;
}

void Window::draw_whole(bool cleared)
{
    if (cleared) {
        SDL_SetRenderDrawColor(m_sdl_renderer, letterbox[0], letterbox[1], letterbox[2], 255);
        SDL_RenderClear(m_sdl_renderer);
    }
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
}

void Window::draw_areas(const std::vector<PixelArea>& areas, bool cleared)
{
    // Each area cuts the commands' clip rectangles down to itself; the next one starts from the frame's own.
    ImDrawData& data = *ImGui::GetDrawData();
    std::vector<ImVec4> clips;
    for (int n = 0; n < data.CmdListsCount; ++n) {
        for (const ImDrawCmd& cmd : data.CmdLists[n]->CmdBuffer)
            clips.push_back(cmd.ClipRect);
    }
    for (const PixelArea& area : areas) {
        if (&area != &areas.front()) {
            auto clip = clips.begin();
            for (int n = 0; n < data.CmdListsCount; ++n) {
                for (ImDrawCmd& cmd : data.CmdLists[n]->CmdBuffer)
                    cmd.ClipRect = *clip++;
            }
        }
        draw_area(area, cleared);
    }
}

void Window::draw_area(const PixelArea& area, bool cleared)
{
    SDL_Rect rect { area.left, area.top, area.right - area.left, area.bottom - area.top };
    if (cleared) {
        SDL_BlendMode saved = SDL_BLENDMODE_NONE;
        SDL_GetRenderDrawBlendMode(m_sdl_renderer, &saved);
        SDL_SetRenderDrawBlendMode(m_sdl_renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(m_sdl_renderer, letterbox[0], letterbox[1], letterbox[2], 255);
        SDL_RenderSetClipRect(m_sdl_renderer, nullptr);
        SDL_RenderFillRect(m_sdl_renderer, &rect);
        SDL_SetRenderDrawBlendMode(m_sdl_renderer, saved);
    }
    // Each command keeps the whole pixels the backend would clip it to, cut down to the area, so that what it
    // draws inside the area is what a whole frame draws there.
    ImDrawData& data = *ImGui::GetDrawData();
    float output_w = data.DisplaySize.x * data.FramebufferScale.x;
    float output_h = data.DisplaySize.y * data.FramebufferScale.y;
    for (int n = 0; n < data.CmdListsCount; ++n) {
        for (ImDrawCmd& cmd : data.CmdLists[n]->CmdBuffer) {
            if (cmd.UserCallback)
                continue;
            float min_x = std::max(0.0f, (cmd.ClipRect.x - data.DisplayPos.x) * data.FramebufferScale.x);
            float min_y = std::max(0.0f, (cmd.ClipRect.y - data.DisplayPos.y) * data.FramebufferScale.y);
            float max_x = std::min(output_w, (cmd.ClipRect.z - data.DisplayPos.x) * data.FramebufferScale.x);
            float max_y = std::min(output_h, (cmd.ClipRect.w - data.DisplayPos.y) * data.FramebufferScale.y);
            if (max_x <= min_x || max_y <= min_y)
                continue;
            int left = static_cast<int>(min_x);
            int top = static_cast<int>(min_y);
            int right = left + static_cast<int>(max_x - min_x);
            int bottom = top + static_cast<int>(max_y - min_y);
            left = std::max(left, area.left);
            top = std::max(top, area.top);
            right = std::min(right, area.right);
            bottom = std::min(bottom, area.bottom);
            if (right <= left || bottom <= top) {
                cmd.ClipRect = { 0, 0, 0, 0 };
                continue;
            }
            cmd.ClipRect = { data.DisplayPos.x + static_cast<float>(left) / data.FramebufferScale.x,
                data.DisplayPos.y + static_cast<float>(top) / data.FramebufferScale.y,
                data.DisplayPos.x + static_cast<float>(right) / data.FramebufferScale.x,
                data.DisplayPos.y + static_cast<float>(bottom) / data.FramebufferScale.y };
        }
    }
    m_fills->limit_to(area);
    ImGui_ImplSDLRenderer_RenderDrawData(&data);
    m_fills->limit_to(std::nullopt);
}

bool Window::present()
{
    ImGui::Render();
    int output_w = 0, output_h = 0;
    SDL_GetRendererOutputSize(m_sdl_renderer, &output_w, &output_h);
    // A frame whose background covers it all needs no clearing first.
    bool cleared = !m_fills->covers(output_w, output_h);
    FrameDiff::Change change = m_diff.compare(
        *ImGui::GetDrawData(), *m_fills, ImGui::GetIO().Fonts->TexID, frame_context(output_w, output_h, cleared));
    if (!m_repaint && !m_capture_next && change.kind == FrameDiff::Change::Kind::none) {
        m_textures->end_frame();
        update_text_input();
        return false;
    }
    if (m_kept == KeptFrame::in_texture)
        aim_at_frame_texture(output_w, output_h);
    if (m_repaint || m_kept == KeptFrame::nowhere)
        change.kind = FrameDiff::Change::Kind::whole;
    m_repaint = false;
    m_diff.keep();
    if (change.kind == FrameDiff::Change::Kind::whole)
        draw_whole(cleared);
    else if (change.kind == FrameDiff::Change::Kind::area)
        draw_areas(change.areas, cleared);
    if (m_capture_next) {
        m_capture_next = false;
        // Read and encoded a band of rows at a time, so that a whole frame of pixels is never held.
        auto encoded = encode_png(
            output_w, output_h, capture_band_rows, [this, output_w](int first, int count, std::uint8_t* rgba) {
                SDL_Rect rows { 0, first, output_w, count };
                return SDL_RenderReadPixels(m_sdl_renderer, &rows, SDL_PIXELFORMAT_RGBA32, rgba, output_w * 4) == 0;
            });
        if (encoded)
            m_capture = std::move(*encoded);
    }
    if (m_kept == KeptFrame::in_texture)
        show_frame_texture();
    SDL_RenderPresent(m_sdl_renderer);
    m_textures->end_frame();
    update_text_input();
    return true;
}

bool Window::keep_frames_in_texture()
{
    SDL_RendererInfo info {};
    if (SDL_GetRendererInfo(m_sdl_renderer, &info) != 0 || (info.flags & SDL_RENDERER_TARGETTEXTURE) == 0)
        return false;
    m_kept = KeptFrame::in_texture;
    m_repaint = true;
    return true;
}

void Window::aim_at_frame_texture(int output_w, int output_h)
{
    int texture_w = 0, texture_h = 0;
    if (m_frame_texture) {
        SDL_QueryTexture(m_frame_texture, nullptr, nullptr, &texture_w, &texture_h);
        if (texture_w != output_w || texture_h != output_h) {
            SDL_DestroyTexture(m_frame_texture);
            m_frame_texture = nullptr;
        }
    }
    if (!m_frame_texture) {
        m_frame_texture
            = SDL_CreateTexture(m_sdl_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, output_w, output_h);
        if (!m_frame_texture) {
            platform::log::warning(
                std::string("Cannot make the frame texture, frames are drawn whole: ") + SDL_GetError());
            m_kept = KeptFrame::nowhere;
            return;
        }
        // Copied over the window pixel for pixel: nothing blended or filtered.
        SDL_SetTextureBlendMode(m_frame_texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(m_frame_texture, SDL_ScaleModeNearest);
        m_repaint = true;
    }
    SDL_SetRenderTarget(m_sdl_renderer, m_frame_texture);
}

void Window::show_frame_texture()
{
    SDL_SetRenderTarget(m_sdl_renderer, nullptr);
    SDL_RenderCopy(m_sdl_renderer, m_frame_texture, nullptr, nullptr);
}

void Window::capture_next_frame()
{
    m_capture_next = true;
    m_capture.clear();
}

std::optional<std::string> Window::save_png(const std::filesystem::path& file)
{
    if (m_capture.empty())
        return "no frame was captured";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(m_capture.data()), static_cast<std::streamsize>(m_capture.size()));
    out.close();
    // A frame's picture is kept for one file only.
    std::vector<std::uint8_t>().swap(m_capture);
    if (!out)
        return "cannot write " + file.string();
    return std::nullopt;
}

}
