// Saving RGBA pixels as PNG (libpng).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gui {

// An error text on failure.
std::optional<std::string> write_png(
    const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgba);

// Fills `rgba` (width * 4 bytes a row) with `count` rows from row `first`; false on failure.
using ReadRows = std::function<bool(int first, int count, std::uint8_t* rgba)>;

// The bytes of a PNG file of a picture read `rows_per_band` rows at a time, so that only one band of its pixels
// is ever held; nullopt when a band cannot be read or encoded.
std::optional<std::vector<std::uint8_t>> encode_png(
    int width, int height, int rows_per_band, const ReadRows& read_rows);

}
