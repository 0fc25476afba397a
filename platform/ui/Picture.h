// Pictures: decoded RGBA pixels, from a file or from downloaded bytes (PNG and JPEG).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    std::string source; // where it came from: an assets path or a URL
};

// Null when the bytes are not a picture that can be read.
std::shared_ptr<const Picture> decode_picture(std::string_view bytes, std::string source = {});
// source names the picture in dumps; without it, the file's path.
std::shared_ptr<const Picture> load_picture_file(const std::filesystem::path& file, std::string source = {});

}
