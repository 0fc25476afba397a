// Picture decoding with stb_image: PNG and JPEG into 8-bit RGBA.
#include "platform/ui/Picture.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb_image.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <optional>

namespace platform {

std::shared_ptr<const Picture> decode_picture(std::string_view bytes, std::string source)
{
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX))
        return nullptr;
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
        static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (pixels == nullptr)
        return nullptr;
    auto picture = std::make_shared<Picture>();
    picture->width = width;
    picture->height = height;
    picture->rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    picture->source = std::move(source);
    stbi_image_free(pixels);
    return picture;
}

namespace {

std::optional<std::string> file_bytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}

std::shared_ptr<const Picture> load_picture_file(const std::filesystem::path& file, std::string source)
{
    auto bytes = file_bytes(file);
    if (!bytes)
        return nullptr;
    return decode_picture(*bytes, source.empty() ? file.generic_string() : std::move(source));
}

std::shared_ptr<const Picture> open_picture_file(const std::filesystem::path& file, std::string source)
{
    auto bytes = file_bytes(file);
    if (!bytes || bytes->empty() || bytes->size() > static_cast<std::size_t>(INT_MAX))
        return nullptr;
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()), static_cast<int>(bytes->size()), &width, &height,
            &channels))
        return nullptr;
    auto picture = std::make_shared<Picture>();
    picture->width = width;
    picture->height = height;
    picture->source = source.empty() ? file.generic_string() : std::move(source);
    picture->file = file;
    return picture;
}

const std::vector<std::uint8_t>& Picture::pixels() const
{
    if (!rgba.empty() || file.empty())
        return rgba;
    auto bytes = file_bytes(file);
    auto decoded = bytes ? decode_picture(*bytes) : nullptr;
    // A file changed since it was opened is not drawn at a size it does not have.
    if (decoded && decoded->width == width && decoded->height == height)
        rgba = std::move(decoded->rgba);
    return rgba;
}

void Picture::let_go() const
{
    if (!file.empty())
        std::vector<std::uint8_t>().swap(rgba);
}

}
