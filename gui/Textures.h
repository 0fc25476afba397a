// Pictures as SDL textures, made on first use and kept while the picture lives and is drawn.
#pragma once

#include "platform/ui/Picture.h"

#include <map>
#include <memory>

struct SDL_Renderer;
struct SDL_Texture;

namespace gui {

class Textures {
public:
    explicit Textures(SDL_Renderer* renderer);
    ~Textures();
    Textures(const Textures&) = delete;
    Textures& operator=(const Textures&) = delete;

    // Null for a picture that cannot become a texture (logged once).
    SDL_Texture* get(const std::shared_ptr<const platform::Picture>& picture);
    // Releases the textures of pictures that are gone or have not been drawn for a while.
    void end_frame();

private:
    struct Entry {
        std::weak_ptr<const platform::Picture> picture;
        SDL_Texture* texture = nullptr;
        int idle_frames = 0;
    };
    SDL_Renderer* m_renderer;
    std::map<const platform::Picture*, Entry> m_entries;
};

}
