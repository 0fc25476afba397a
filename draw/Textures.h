// Pictures as SDL textures at the size they are drawn, made on first use and kept while the picture lives and
// is drawn at that size. A picture is never made larger than it is: drawn larger, it is stretched as before.
#pragma once

#include "platform/ui/Picture.h"

#include <map>
#include <memory>
#include <tuple>

struct SDL_Renderer;
struct SDL_Texture;

namespace gui {

class Textures {
public:
    explicit Textures(SDL_Renderer* renderer);
    ~Textures();
    Textures(const Textures&) = delete;
    Textures& operator=(const Textures&) = delete;

    // The picture drawn over this many pixels; null for a picture that cannot become a texture (logged once).
    SDL_Texture* get(const std::shared_ptr<const platform::Picture>& picture, float drawn_width, float drawn_height);
    // Releases the textures of pictures that are gone or have not been drawn for a while.
    void end_frame();
    // Changes whenever a texture is made or released, as a released texture's address may come back with other
    // pixels.
    unsigned long generation() const { return m_generation; }

private:
    struct Entry {
        std::weak_ptr<const platform::Picture> picture;
        SDL_Texture* texture = nullptr;
        int idle_frames = 0;
    };
    // A picture, and the width and height of its texture.
    using Key = std::tuple<const platform::Picture*, int, int>;
    SDL_Texture* make(const platform::Picture& picture, int width, int height);

    SDL_Renderer* m_renderer;
    std::map<Key, Entry> m_entries;
    unsigned long m_generation = 0;
};

}
