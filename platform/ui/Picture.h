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
    // The decoded pixels. A picture opened from a file (open_picture_file) decodes them when first asked and may
    // let them go once they are drawn; they are a cache, so they change under a const picture.
    mutable std::vector<std::uint8_t> rgba;
    std::string source;         // where it came from: an assets path or a URL
    std::filesystem::path file; // the file it decodes from on demand; empty when it holds its pixels for good

    // The pixels, decoded now if they are not held; empty when the file cannot be read any more.
    const std::vector<std::uint8_t>& pixels() const;
    // Frees the decoded pixels of a picture opened from a file (what was made of them stays); others keep theirs.
    void let_go() const;
};

// Null when the bytes are not a picture that can be read.
std::shared_ptr<const Picture> decode_picture(std::string_view bytes, std::string source = {});
// source names the picture in dumps; without it, the file's path.
std::shared_ptr<const Picture> load_picture_file(const std::filesystem::path& file, std::string source = {});
// Reads only the file's header: its pixels are decoded when first drawn. Null when the file is not a picture.
std::shared_ptr<const Picture> open_picture_file(const std::filesystem::path& file, std::string source = {});

}
