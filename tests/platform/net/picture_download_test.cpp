// Pictures fetched over a real socket and decoded: PNG and JPEG into RGBA, anything else into no picture.
#include "platform/net/Http.h"
#include "platform/ui/Picture.h"
#include "tests/support/LoopbackServer.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Width and height differ, so a decoder that swapped them would be caught.
constexpr int width = 6;
constexpr int height = 4;

// Left half red, right half blue, fully opaque.
std::vector<std::uint8_t> two_halves()
{
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // With a width of 6, columns 0 to 2 are red and 3 to 5 are blue. The halves differ in
            // the red and blue channels, so swapped channels would show as well.
            bool left = x < width / 2;
            rgba.insert(rgba.end(), { std::uint8_t(left ? 255 : 0), 0, std::uint8_t(left ? 0 : 255), 255 });
        }
    }
    return rgba;
}

// The writer callback for stb_image_write, with the target string as its context. It appends
// because the encoder may hand over its output in several pieces.
void append(void* context, void* data, int size)
{
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

std::string encoded_png()
{
    std::string bytes;
    auto pixels = two_halves();
    // The last argument is the length of a row in bytes, 6 pixels of 4 bytes, so 24.
    stbi_write_png_to_func(append, &bytes, width, height, 4, pixels.data(), width * 4);
    return bytes;
}

std::string encoded_jpeg()
{
    std::string bytes;
    auto pixels = two_halves();
    // The highest quality, 100, keeps the loss small. JPEG stores no alpha, which costs nothing
    // here because the source is fully opaque.
    stbi_write_jpg_to_func(append, &bytes, width, height, 4, pixels.data(), 100);
    return bytes;
}

TEST(PictureDownload, PngAndJpegDecodeIntoRgbaAndOtherBytesIntoNothing)
{
    const std::string png = encoded_png();
    const std::string jpeg = encoded_jpeg();
    test_support::LoopbackServer server;
    auto serve = [&](const char* path, std::string bytes, const char* type) {
        // The handler keeps its own copies of the bytes and type, since it runs long after this
        // call has returned.
        server.http().Get(path, [bytes, type](const auto&, auto& res) { res.set_content(bytes, type); });
    };
    serve("/qr.png", png, "image/png");
    serve("/qr.jpg", jpeg, "image/jpeg");
    // JPEG bytes under a PNG name and type must still decode, so the format has to come from the
    // bytes themselves.
    serve("/qr-labelled-wrong.png", jpeg, "image/png");
    serve("/page.png", "<html><body>Not found</body></html>", "text/html");
    // Half of a real PNG starts with a valid signature, so recognising the format is not enough:
    // the missing rest must lead to no picture.
    serve("/cut.png", png.substr(0, png.size() / 2), "image/png");
    serve("/empty.png", "", "image/png");
    server.start();

    struct Case {
        const char* path;
        bool decodes;
        int tolerance; // JPEG is lossy
    };
    const Case cases[] = {
        { "/qr.png", true, 0 },
        { "/qr.jpg", true, 24 },
        { "/qr-labelled-wrong.png", true, 24 },
        { "/page.png", false, 0 },
        { "/cut.png", false, 0 },
        { "/empty.png", false, 0 },
    };
    auto http = platform::net::make_curl_transport();
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::optional<platform::net::HttpOutcome> outcome;
        http->start(
            { platform::net::Method::get, server.url(c.path), {} }, [&](auto done) { outcome = std::move(done); });
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!outcome && std::chrono::steady_clock::now() < deadline) {
            http->wait(10);
            http->pump();
        }
        // Even the pages and broken files arrive as successful replies, so a missing picture can
        // only come from decoding.
        ASSERT_TRUE(outcome && outcome->succeeded);
        auto picture = platform::decode_picture(outcome->body, server.url(c.path));
        ASSERT_EQ(picture != nullptr, c.decodes);
        // Cases that should not decode end here, before the null picture would be used.
        if (!picture)
            continue;
        EXPECT_EQ(picture->source, server.url(c.path));
        ASSERT_EQ(picture->width, width);
        ASSERT_EQ(picture->height, height);
        ASSERT_EQ(picture->rgba.size(), std::size_t(width * height * 4));
        auto expected = two_halves();
        // Checks all 96 bytes, alpha included. PNG must match exactly, while with a tolerance of
        // 24 a red byte of 255 may come back from JPEG as low as 231.
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_LE(std::abs(int(picture->rgba[i]) - int(expected[i])), c.tolerance) << "byte " << i;
    }
}

}
