// QR rendering. Eight pixels a module keeps the picture sharp on a phone screen without scaling.
#include "refservice/QrPicture.h"

#include <png.h>
#include <qrencode.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace refservice {
namespace {

// Builds a UPI payment link and draws text as a greyscale PNG held in memory. qr_png has
// libqrencode lay out the modules, then computes one pixel row at a time and hands it to libpng,
// which passes its output to append_to_string. A 21-module code becomes 21 + 2 * 4 = 29 modules,
// or 232 pixels, a side.
constexpr int pixels_per_module = 8;
constexpr int margin_modules = 4;

void append_to_string(png_structp png, png_bytep data, png_size_t length)
{
    // The pointer is the string that qr_png registers with png_set_write_fn, so it must outlive
    // the writing.
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

// Given a null flush function, libpng falls back to its own, which treats the output pointer as a
// FILE.
void flush_nothing(png_structp) { }

std::string escape_query(const std::string& text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps bytes above 127 from becoming negative indexes into hex. An
    // ampersand, 0x26, becomes %26 and so cannot end a parameter early.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
            || c == '.' || c == '@') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace

std::string upi_link(const std::string& upi_id, const std::string& payee)
{
    return "upi://pay?pa=" + escape_query(upi_id) + "&pn=" + escape_query(payee) + "&cu=INR";
}

std::string qr_png(const std::string& text)
{
    // Version 0 lets libqrencode pick the smallest symbol that fits at error correction level M.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M), QRcode_free);
    if (!code)
        throw std::runtime_error("the text does not fit a QR code");
    const int modules = code->width + 2 * margin_modules;
    const int size = modules * pixels_per_module;

    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("libpng cannot start");
    }
    // Allocated before setjmp, so a jump back from libpng does not skip its destructor.
    std::vector<png_byte> row(static_cast<std::size_t>(size));
    // libpng reports errors by jumping back here, with a nonzero result, instead of returning to
    // the call that failed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng failed");
    }
    png_set_write_fn(png, &out, append_to_string, flush_nothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8, PNG_COLOR_TYPE_GRAY,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < size; ++y) {
        // Dividing before subtracting the margin gives pixels 0 to 31 the modules -4 to -1, and
        // pixel 32 module 0.
        const int my = y / pixels_per_module - margin_modules;
        for (int x = 0; x < size; ++x) {
            const int mx = x / pixels_per_module - margin_modules;
            const bool inside = mx >= 0 && my >= 0 && mx < code->width && my < code->width;
            // Only the lowest bit of a libqrencode module byte tells dark from light; inside is
            // tested first so the margin never indexes data.
            const bool dark = inside && (code->data[my * code->width + mx] & 1);
            row[static_cast<std::size_t>(x)] = dark ? 0 : 255;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace refservice
