#pragma once
#include "engine/core/Asset.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// RGBA8 pixels kept on the CPU; the renderer uploads them on first use and after each change.
class Texture : public Asset {
public:
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // rows top to bottom, 4 bytes a pixel
    bool repeat = true;          // wrap (tiling) rather than clamp at the edges
    bool smooth = true;          // linear filtering with mipmaps
    uint64_t revision = 0;

    void resize(int w, int h);
    void setPixel(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);

    // Procedural textures by name: "white", "checker", "noise", "grid", "asphalt", "grass".
    static std::shared_ptr<Texture> procedural(const std::string& name);
    // A PNG (or other image stb reads); null and a log line on failure.
    static std::shared_ptr<Texture> loadFile(const std::string& path);
};

} // namespace engine
