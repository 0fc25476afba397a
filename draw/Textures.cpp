// The texture cache.
#include "draw/Textures.h"

#include "platform/log/Log.h"

#include <SDL.h>
#include <stb_image_resize.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace gui {

namespace {

// Frames a texture may go undrawn before it is released; a screen switch or a closed panel frees its pictures.
constexpr int max_idle_frames = 600;

// The texture's side for a picture side drawn over this many pixels: no larger than the picture.
int texture_side(int picture_side, float drawn)
{
    return std::clamp(static_cast<int>(std::ceil(drawn - 0.01f)), 1, picture_side);
}

}

Textures::Textures(SDL_Renderer* renderer) : m_renderer(renderer) { }

Textures::~Textures()
{
    for (auto& [key, entry] : m_entries) {
        if (entry.texture)
            SDL_DestroyTexture(entry.texture);
    }
}

SDL_Texture* Textures::get(
    const std::shared_ptr<const platform::Picture>& picture, float drawn_width, float drawn_height)
{
    if (!picture || picture->width <= 0 || picture->height <= 0)
        return nullptr;
    Key key { picture.get(), texture_side(picture->width, drawn_width), texture_side(picture->height, drawn_height) };
    auto it = m_entries.find(key);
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
    SDL_Texture* texture = make(*picture, std::get<1>(key), std::get<2>(key));
    m_entries[key] = Entry { picture, texture, 0 };
    return texture;
}

SDL_Texture* Textures::make(const platform::Picture& picture, int width, int height)
{
    ++m_generation;
    SDL_Texture* texture
        = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!texture) {
        platform::log::warning("Cannot make a texture of " + picture.source + ": " + SDL_GetError());
        return nullptr;
    }
    const std::vector<std::uint8_t>& pixels = picture.pixels();
    if (pixels.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4) {
        platform::log::warning("Cannot read the pixels of " + picture.source);
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    if (width == picture.width && height == picture.height) {
        SDL_UpdateTexture(texture, nullptr, pixels.data(), picture.width * 4);
    } else {
        // Averaged down once here, where drawing would pick one source pixel of several for each one shown.
        std::vector<unsigned char> scaled(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
        stbir_resize_uint8_generic(pixels.data(), picture.width, picture.height, picture.width * 4, scaled.data(),
            width, height, width * 4, 4, 3, 0, STBIR_EDGE_CLAMP, STBIR_FILTER_BOX, STBIR_COLORSPACE_LINEAR, nullptr);
        SDL_UpdateTexture(texture, nullptr, scaled.data(), width * 4);
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    // The texture holds what is drawn; a picture of a file decodes again if it is ever drawn at another size.
    picture.let_go();
    return texture;
}

void Textures::end_frame()
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        Entry& entry = it->second;
        if (entry.picture.expired() || ++entry.idle_frames > max_idle_frames) {
            if (entry.texture)
                SDL_DestroyTexture(entry.texture);
            ++m_generation;
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

}
