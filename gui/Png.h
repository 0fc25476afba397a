// Saving RGBA pixels as a PNG file (libpng).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gui {

// An error text on failure.
std::optional<std::string> write_png(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgba);

}
