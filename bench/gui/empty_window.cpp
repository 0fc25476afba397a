// The baseline of the GUI's budgets: an empty SDL2 + Dear ImGui window, drawn offscreen like the client (SDL's
// dummy video driver, the software renderer, the SDL_Renderer backend), that draws its first frame and then
// sleeps in SDL_WaitEventTimeout like an idle client until --quit-after SECONDS have passed. With --https URL
// (and --ca-file FILE) it makes one HTTPS request through libcurl after its first frame, and with --screenshot FILE
// it saves that frame as the client saves the tour's pictures: the fair floor of a networked client's memory.
#include "draw/Png.h"

#include <SDL.h>
#include <curl/curl.h>
#include <imgui.h>
#include <imgui_impl_sdlrenderer.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

int main(int argc, char** argv)
{
    double quit_after = 0;
    const char* https_url = nullptr;
    const char* ca_file = nullptr;
    const char* screenshot = nullptr;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--quit-after") == 0)
            quit_after = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--https") == 0)
            https_url = argv[i + 1];
        if (std::strcmp(argv[i], "--ca-file") == 0)
            ca_file = argv[i + 1];
        if (std::strcmp(argv[i], "--screenshot") == 0)
            screenshot = argv[i + 1];
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Window* window
        = SDL_CreateWindow("empty", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 412, 915, SDL_WINDOW_RESIZABLE);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ImGui_ImplSDLRenderer_Init(renderer);
    Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(quit_after * 1000);
    bool draw = true;
    for (;;) {
        if (draw) {
            ImGuiIO& io = ImGui::GetIO();
            io.DisplaySize = { 412, 915 };
            io.DeltaTime = 1.0f / 60;
            ImGui_ImplSDLRenderer_NewFrame();
            ImGui::NewFrame();
            ImGui::Render();
            SDL_RenderClear(renderer);
            ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
            if (screenshot) {
                auto encoded = gui::encode_png(412, 915, 32, [renderer](int first, int count, std::uint8_t* rgba) {
                    SDL_Rect rows { 0, first, 412, count };
                    return SDL_RenderReadPixels(renderer, &rows, SDL_PIXELFORMAT_RGBA32, rgba, 412 * 4) == 0;
                });
                if (encoded)
                    std::ofstream(screenshot, std::ios::binary)
                        .write(reinterpret_cast<const char*>(encoded->data()),
                            static_cast<std::streamsize>(encoded->size()));
                screenshot = nullptr;
            }
            SDL_RenderPresent(renderer);
            draw = false;
            if (https_url) {
                CURL* curl = curl_easy_init();
                curl_easy_setopt(curl, CURLOPT_URL, https_url);
                if (ca_file)
                    curl_easy_setopt(curl, CURLOPT_CAINFO, ca_file);
                curl_easy_setopt(
                    curl, CURLOPT_WRITEFUNCTION, +[](char*, size_t size, size_t count, void*) { return size * count; });
                curl_easy_perform(curl);
                curl_easy_cleanup(curl);
                https_url = nullptr;
            }
        }
        Uint64 now = SDL_GetTicks64();
        if (now >= end)
            break;
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(end - now)) == 1)
            draw = true;
    }
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui::DestroyContext();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
