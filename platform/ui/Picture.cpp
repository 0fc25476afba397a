// Picture decoding into 8-bit RGBA: PNG with libpng, JPEG with stb_image.
#include "platform/ui/Picture.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb_image.h>

#include <png.h>

#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

namespace platform {

namespace {

struct PngInput {
    std::string_view bytes;
    std::size_t at = 0;
};

void read_png_bytes(png_structp png, png_bytep out, png_size_t size)
{
    auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
    if (size > input->bytes.size() - input->at)
        png_error(png, "truncated");
    std::memcpy(out, input->bytes.data() + input->at, size);
    input->at += size;
}

// What cannot be read makes no picture, quietly: the caller says what could not be shown.
[[noreturn]] void png_failed(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void png_warned(png_structp, png_const_charp) { }

// Rows are inflated straight into the picture's pixels, so a PNG is never held a second time while it decodes;
// the conversions give the same RGBA as stb_image (no gamma applied, 16 bits cut to their high byte).
bool decode_png(std::string_view bytes, Picture& picture)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_failed, png_warned);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngInput input { bytes };
    // libpng reports its errors by jumping back to a setjmp; nothing with a destructor is made or changed between
    // one and libpng's calls, so the header is read first and the pixels' rows are made outside both.
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    volatile bool done = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &input, read_png_bytes);
        // Pictures with a damaged checksum were shown before, and still are.
        png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
        png_read_info(png, info);
        int color_type = png_get_color_type(png, info);
        png_set_expand(png);
        png_set_strip_16(png);
        if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        width = png_get_image_width(png, info);
        height = png_get_image_height(png, info);
        // The same bound as stb_image's: the pixels' size fits an int.
        done = width > 0 && height > 0 && static_cast<std::uint64_t>(width) * height * 4 <= INT_MAX
            && png_get_rowbytes(png, info) == static_cast<std::size_t>(width) * 4;
    }
    std::vector<png_bytep> rows;
    if (done) {
        picture.rgba.resize(static_cast<std::size_t>(width) * height * 4);
        rows.resize(height);
        for (png_uint_32 y = 0; y < height; ++y)
            rows[y] = picture.rgba.data() + static_cast<std::size_t>(y) * width * 4;
        if (setjmp(png_jmpbuf(png)) == 0)
            png_read_image(png, rows.data());
        else
            done = false;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!done) {
        std::vector<std::uint8_t>().swap(picture.rgba);
        return false;
    }
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    return true;
}

bool is_png(std::string_view bytes)
{
    return bytes.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) == 0;
}

}

std::shared_ptr<const Picture> decode_picture(std::string_view bytes, std::string source)
{
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX))
        return nullptr;
    if (is_png(bytes)) {
        auto picture = std::make_shared<Picture>();
        if (!decode_png(bytes, *picture))
            return nullptr;
        picture->source = std::move(source);
        return picture;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(
        reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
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
    if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()), static_cast<int>(bytes->size()), &width,
            &height, &channels))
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
