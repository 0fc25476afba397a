// The texture cache.
#include "gui/Textures.h"

#include "platform/log/Log.h"

#include <SDL.h>

namespace gui {

// Frames a texture may go undrawn before it is released; a screen switch or a closed panel frees its pictures.
constexpr int max_idle_frames = 600;

Textures::Textures(SDL_Renderer* renderer)
    : m_renderer(renderer)
{
}

Textures::~Textures()
{
    for (auto& [key, entry] : m_entries) {
        if (entry.texture)
            SDL_DestroyTexture(entry.texture);
    }
}

SDL_Texture* Textures::get(const std::shared_ptr<const platform::Picture>& picture)
{
    if (!picture || picture->width <= 0 || picture->height <= 0)
        return nullptr;
    auto it = m_entries.find(picture.get());
    if (it != m_entries.end() && it->second.picture.lock() == picture) {
        it->second.idle_frames = 0;
        return it->second.texture;
    }
    if (it != m_entries.end()) {
        // The same address now holds another picture.
        if (it->second.texture)
            SDL_DestroyTexture(it->second.texture);
        m_entries.erase(it);
    }
    SDL_Texture* texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, picture->width, picture->height);
    if (texture) {
        SDL_UpdateTexture(texture, nullptr, picture->rgba.data(), picture->width * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    } else {
        platform::log::warning("Cannot make a texture of " + picture->source + ": " + SDL_GetError());
    }
    m_entries[picture.get()] = Entry { picture, texture, 0 };
    return texture;
}

void Textures::end_frame()
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        Entry& entry = it->second;
        if (entry.picture.expired() || ++entry.idle_frames > max_idle_frames) {
            if (entry.texture)
                SDL_DestroyTexture(entry.texture);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

}
