// The least a page of SDL2 and Dear ImGui does to show a screen, drawn the way the client draws: SDL's WebGL
// renderer on a canvas at the device's pixel ratio, FreeType text. One frame at start and one after each event, none
// while idle. Opened as index.html?ticking it also shows a count of seconds, drawn again each second as the lobby's
// countdowns are.
#include <SDL.h>
#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

namespace {

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
bool frame_requested = false;
bool in_frame = false;
// Dear ImGui settles a window's layout in its second frame.
int frames_left = 0;
int seconds = -1; // counted when ticking

EM_JS(bool, page_ticks, (), { return location.search.includes("ticking"); });

void draw()
{
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({ 0, 0 });
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("Matka", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::TextUnformatted("Sign in with your mobile number");
    ImGui::Button("Login");
    if (seconds >= 0)
        ImGui::Text("Closes in 0:%02d:%02d", 59 - seconds / 60 % 60, 59 - seconds % 60);
    ImGui::End();
    ImGui::Render();
    SDL_SetRenderDrawColor(renderer, 11, 15, 26, 255);
    SDL_RenderClear(renderer);
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    SDL_RenderPresent(renderer);
}

void request_frame();

EM_BOOL frame(double, void*)
{
    frame_requested = false;
    in_frame = true;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        ImGui_ImplSDL2_ProcessEvent(&event);
    draw();
    in_frame = false;
    if (--frames_left > 0)
        request_frame();
    return EM_FALSE;
}

void request_frame()
{
    if (frame_requested)
        return;
    frame_requested = true;
    emscripten_request_animation_frame(frame, nullptr);
}

// An event from outside (not one the frame's own calls raise) asks for frames.
int on_event(void*, SDL_Event*)
{
    if (!in_frame) {
        frames_left = 2;
        request_frame();
    }
    return 0;
}

}

int main()
{
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Rect usable { 0, 0, 390, 844 };
    SDL_GetDisplayUsableBounds(0, &usable);
    window = SDL_CreateWindow("Matka", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, usable.w, usable.h,
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    int window_w = 1, output_w = 1, h = 0;
    SDL_GetWindowSize(window, &window_w, &h);
    SDL_GetRendererOutputSize(renderer, &output_w, &h);
    const float ratio = static_cast<float>(output_w) / static_cast<float>(window_w);
    // Made at the device's pixels, shown at the layout's: as crisp as the client's text.
    io.Fonts->AddFontFromFileTTF("/fonts/DejaVuSans.ttf", 16 * ratio);
    io.FontGlobalScale = 1 / ratio;
    ImGui_ImplSDL2_InitForSDLRenderer(window);
    ImGui_ImplSDLRenderer_Init(renderer);
    SDL_AddEventWatch(on_event, nullptr);
    if (page_ticks()) {
        seconds = 0;
        emscripten_set_interval(
            [](void*) {
                ++seconds;
                frames_left = 1;
                request_frame();
            },
            1000, nullptr);
    }
    frames_left = 2;
    request_frame();
    return 0;
}
