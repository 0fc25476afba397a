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

std::shared_ptr<const Picture> load_picture_file(const std::filesystem::path& file, std::string source)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return nullptr;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decode_picture(bytes, source.empty() ? file.generic_string() : std::move(source));
}

}
