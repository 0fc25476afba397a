// PNG pictures of every colour type, bit depth and layout decode to the RGBA stb_image gives for them.
#include "platform/ui/Picture.h"

#include <png.h>
#include <stb_image.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Encodes tiny pictures with libpng in many formats, decodes the same bytes with stb_image and
// with platform::decode_picture, and requires equal RGBA. encoded builds each file in memory from
// patterned raw bytes, with append collecting what libpng writes. A second test takes one good
// file, damages it in several ways and checks which results still count as a picture.
constexpr int width = 5; // odd, so that packed rows end inside a byte
constexpr int height = 3;

struct Format {
    const char* name;
    int color_type;
    int bit_depth;
    bool transparent; // a tRNS chunk: palette alphas, or one colour that is see-through
    bool interlaced;
};

// Called by libpng for each piece of output; the io pointer is the string that encoded passed to
// png_set_write_fn.
void append(png_structp png, png_bytep data, png_size_t size)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

int channels(int color_type)
{
    switch (color_type) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        // Gray and palette pictures have one sample per pixel, a brightness or an index.
        return 1;
    }
}

// A file of the format whose raw samples vary from byte to byte; palette indices stay within its colours.
std::string encoded(const Format& format)
{
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &bytes, append, nullptr);
    png_set_IHDR(png, info, width, height, format.bit_depth, format.color_type,
        format.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    const bool palette = format.color_type == PNG_COLOR_TYPE_PALETTE;
    if (palette) {
        std::vector<png_color> colours;
        // Two bits give 4 colours and four bits give 16; eight bits could give 256 but are held to
        // 16. The largest i is then 15, so the channels end at 240, 120 and 75 and none wraps.
        for (int i = 0; i < std::min(16, 1 << format.bit_depth); ++i)
            colours.push_back({ png_byte(i * 16), png_byte(255 - i * 9), png_byte(i * 5) });
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    }
    // Bits rounded up to whole bytes: five pixels of 1-bit gray need 5 bits and take 1 byte, five
    // of 4-bit palette need 20 bits and take 3, and five of 16-bit RGB need 240 bits and take 30.
    std::size_t row_bytes = (static_cast<std::size_t>(width) * channels(format.color_type) * format.bit_depth + 7) / 8;
    std::vector<std::vector<png_byte>> rows(height, std::vector<png_byte>(row_bytes));
    for (int y = 0; y < height; ++y) {
        for (std::size_t i = 0; i < row_bytes; ++i) {
            // The cast keeps the low eight bits: y 2 and i 4 give 142 + 148 + 5 = 295, stored as
            // 39.
            auto sample = static_cast<png_byte>(y * 71 + static_cast<int>(i) * 37 + 5);
            // Only 8-bit indices need the mask, for example 150 becoming 6. With 2 or 4 bits the
            // palette has a colour for each possible index.
            rows[y][i] = palette && format.bit_depth == 8 ? sample & 15 : sample;
        }
    }
    if (format.transparent) {
        if (palette) {
            // Covers the first four palette entries; PNG treats entries without an alpha as
            // opaque.
            png_byte alphas[] = { 0, 128, 255, 30 };
            png_set_tRNS(png, info, alphas, 4, nullptr);
        } else {
            // The first pixel's colour is the see-through one.
            png_color_16 colour {};
            // Gray uses just this field and RGB the three below. Filling them all does no harm, as
            // an 8-bit gray row has five bytes to read from.
            colour.gray = rows[0][0];
            colour.red = rows[0][0];
            colour.green = rows[0][1];
            colour.blue = rows[0][2];
            png_set_tRNS(png, info, nullptr, 0, &colour);
        }
    }
    // libpng keeps these pointers and does not copy the rows, so both vectors must stay alive and
    // unmoved until png_write_png is done.
    std::vector<png_bytep> pointers;
    for (auto& row : rows)
        pointers.push_back(row.data());
    png_set_rows(png, info, pointers.data());
    // The identity transform writes the row bytes as they are, already packed the way the format
    // wants them.
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

TEST(Picture, PngDecodesToTheRgbaOfStbImage)
{
    const Format formats[] = {
        { "gray 1 bit", PNG_COLOR_TYPE_GRAY, 1, false, false },
        { "gray 4 bits", PNG_COLOR_TYPE_GRAY, 4, false, false },
        { "gray 8 bits", PNG_COLOR_TYPE_GRAY, 8, false, false },
        { "gray 8 bits, one colour see-through", PNG_COLOR_TYPE_GRAY, 8, true, false },
        { "gray 16 bits", PNG_COLOR_TYPE_GRAY, 16, false, false },
        { "gray and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false },
        { "RGB 8 bits", PNG_COLOR_TYPE_RGB, 8, false, false },
        { "RGB 8 bits, one colour see-through", PNG_COLOR_TYPE_RGB, 8, true, false },
        { "RGB 16 bits", PNG_COLOR_TYPE_RGB, 16, false, false },
        { "RGBA 8 bits", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false },
        { "RGBA 16 bits", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false },
        { "RGBA interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, true },
        { "palette 2 bits", PNG_COLOR_TYPE_PALETTE, 2, false, false },
        { "palette 8 bits with alphas", PNG_COLOR_TYPE_PALETTE, 8, true, false },
        { "palette 4 bits with alphas, interlaced", PNG_COLOR_TYPE_PALETTE, 4, true, true },
    };
    for (auto& format : formats) {
        SCOPED_TRACE(format.name);
        std::string bytes = encoded(format);
        int w = 0, h = 0, n = 0;
        // The final 4 asks for RGBA whatever the file holds; n receives the file's own channel
        // count and is not needed.
        stbi_uc* expected = stbi_load_from_memory(
            reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &w, &h, &n, 4);
        ASSERT_NE(expected, nullptr);
        // Copied into a vector so that the buffer can be freed at once, before any check below can
        // leave the test.
        std::vector<std::uint8_t> stb(
            expected, expected + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        stbi_image_free(expected);
        auto picture = platform::decode_picture(bytes);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->width, width);
        EXPECT_EQ(picture->height, height);
        EXPECT_EQ(picture->rgba, stb);
    }
}

// A damaged checksum was shown before and still is; a file that ends early, or claims no pixels, is no picture.
TEST(Picture, DamagedPngs)
{
    std::string good = encoded({ "RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false });
    std::string bad_checksum = good;
    // Offset 29 follows from the layout: 8 bytes of signature, 4 of length, 4 of type and 13 of
    // header data. The exclusive or with a value other than 0 makes sure that the byte really
    // changes.
    bad_checksum[29] = static_cast<char>(bad_checksum[29] ^ 0x55); // the header chunk's CRC
    std::string no_pixels = good;
    // The width sits in bytes 16 to 19, right after signature, length and type. This also makes
    // the checksum wrong, but the first case shows that a wrong checksum alone is accepted, so the
    // refusal must come from the width.
    no_pixels[16] = no_pixels[17] = no_pixels[18] = no_pixels[19] = 0; // width 0
    struct Case {
        const char* name;
        std::string bytes;
        bool decodes;
    };
    // The last 12 bytes of a PNG are its end chunk and the 4 before them the pixel chunk's
    // checksum, so cutting 20 also takes 4 bytes of the compressed data. The first 8 bytes are the
    // signature alone, with no header after it.
    const Case cases[] = {
        { "checksum damaged", bad_checksum, true },
        { "cut inside the pixels", good.substr(0, good.size() - 20), false },
        { "cut after the signature", good.substr(0, 8), false },
        { "width zero", no_pixels, false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto picture = platform::decode_picture(c.bytes);
        EXPECT_EQ(picture != nullptr, c.decodes);
    }
}

}
