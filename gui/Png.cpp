// PNG writing with libpng's simplified interface.
#include "gui/Png.h"

#include <png.h>

namespace gui {

std::optional<std::string> write_png(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgba)
{
    // Widened before multiplying, so that large sizes do not overflow int. A 2 by 3 picture needs
    // 24 bytes; a longer buffer is accepted and its tail ignored.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return "no frame to save";
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // The stride of width * 4 means rows are packed without padding, top row first.
    if (!png_image_write_to_file(&image, file.c_str(), 0, rgba.data(), width * 4, nullptr)) {
        std::string message = image.message;
        png_image_free(&image);
        return "cannot write " + file.string() + ": " + message;
    }
    return std::nullopt;
}

}
