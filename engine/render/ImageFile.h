#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// PNG out, common image formats in; RGBA8 rows from the top.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);
bool readImage(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba);

} // namespace engine
