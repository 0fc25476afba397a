// PNG writing with libpng.
#include "draw/Png.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>

namespace gui {

namespace {

// Turns RGBA pixels into PNG by two routes. write_png hands a whole picture to libpng, which
// writes the file itself, while encode_png pulls bands of rows through read_rows and gathers the
// compressed bytes in memory. On that second route libpng calls append_bytes for its output, and
// the pointer given to png_set_write_fn leads back to the vector being filled.
void append_bytes(png_structp png, png_bytep data, png_size_t size)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// Has to exist although it does nothing: given a null flush function, libpng may fall back to its
// own, which treats the output pointer as a FILE.
void no_flush(png_structp) { }

}

std::optional<std::string> write_png(
    const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgba)
{
    // Widened before multiplying, so that the product is not computed in int. A 2 by 2 picture
    // needs 16 bytes; a longer buffer is accepted.
    if (width <= 0 || height <= 0
        || rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return "no frame to save";
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, file.c_str(), 0, rgba.data(), width * 4, nullptr)) {
        std::string message = image.message;
        png_image_free(&image);
        return "cannot write " + file.string() + ": " + message;
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> encode_png(int width, int height, int rows_per_band, const ReadRows& read_rows)
{
    if (width <= 0 || height <= 0 || rows_per_band <= 0)
        return std::nullopt;
    std::vector<std::uint8_t> out;
    // One buffer serves all bands: with height 10 and 4 rows a band it holds 4 rows, filled as 4,
    // 4 and 2.
    std::vector<std::uint8_t> band(
        static_cast<std::size_t>(width) * static_cast<std::size_t>(std::min(rows_per_band, height)) * 4);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        // Serves both failures: png itself may be null here, which libpng accepts.
        png_destroy_write_struct(&png, nullptr);
        return std::nullopt;
    }
    // libpng reports its errors by jumping back here; nothing with a destructor is made after this point.
    volatile bool done = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &out, append_bytes, no_flush);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
            PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        done = true;
        for (int first = 0; first < height && done; first += rows_per_band) {
            int count = std::min(rows_per_band, height - first);
            // A false result ends both loops and skips png_write_end; the bytes gathered so far
            // are then dropped.
            done = read_rows(first, count, band.data());
            for (int row = 0; row < count && done; ++row)
                png_write_row(png, band.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width) * 4);
        }
        if (done)
            png_write_end(png, info);
    } else {
        done = false;
    }
    png_destroy_write_struct(&png, &info);
    if (!done)
        return std::nullopt;
    return out;
}

}
