/*
 * Writes and reads image files through stb, with pixels held as tightly packed RGBA8 in a vector.
 */
#include "engine/render/ImageFile.h"

// The image code stays private to this file so another part of the program can use stb too.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <cstring>

namespace engine {

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    // Widening to size_t before multiplying keeps the byte count from overflowing int. A 2 by 3
    // image needs 24 bytes; a longer vector passes, and its tail is ignored.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return false;
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

bool readImage(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba) {
    int channels = 0;
    // The final 4 makes stb expand every image to four channels, whatever the file holds; channels
    // receives the file's own count and goes unused.
    unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!pixels) return false;
    rgba.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
    stbi_image_free(pixels);
    return true;
}

} // namespace engine
