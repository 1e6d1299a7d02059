/*
 * Fills RGBA8 pixel buffers, either by evaluating a colour function at each pixel or by decoding
 * an image file. The named patterns go through paint, which sizes a texture and writes it pixel by
 * pixel; the noisy ones draw on a hashed lattice that wraps, so the result tiles. Whichever way
 * the pixels change, the revision rises, which tells the holder of an older copy that it is stale.
 */
#include "engine/render/Texture.h"

#include "engine/core/Log.h"
#include "engine/core/MathTypes.h"
#include "engine/render/ImageFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

namespace {

uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Repeatable value noise in 0..1 on an integer lattice.
float lattice(int x, int y, int period) {
    // The second modulo brings negatives into range: -1 with period 4 gives -1, then 3. Wrapping
    // before the hash makes cell `period` equal cell 0, so opposite edges of a tile meet.
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    // Unsigned arithmetic, because these products overflow and must wrap in a defined way.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float(h ^ (h >> 16)) / float(UINT32_MAX);
}

// Tileable smooth noise: octaves of interpolated lattice noise.
float tiledNoise(float u, float v, int baseCells) {
    float total = 0, weight = 0, amplitude = 1;
    // Four octaves: 4 base cells give 4, 8, 16 and 32 cells at amplitudes 1, 0.5, 0.25 and 0.125.
    // Dividing by their sum, 1.875, keeps the result in 0..1.
    for (int cells = baseCells; cells <= baseCells * 8; cells *= 2) {
        float x = u * cells, y = v * cells;
        int ix = int(std::floor(x)), iy = int(std::floor(y));
        float fx = x - ix, fy = y - iy;
        // Easing flattens the slope at the lattice points, which would otherwise show as creases.
        fx = fx * fx * (3 - 2 * fx);
        fy = fy * fy * (3 - 2 * fy);
        float a = lattice(ix, iy, cells), b = lattice(ix + 1, iy, cells);
        float c = lattice(ix, iy + 1, cells), d = lattice(ix + 1, iy + 1, cells);
        total += amplitude * ((a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy);
        weight += amplitude;
        amplitude *= 0.5f;
    }
    return total / weight;
}

template <class Shade>
std::shared_ptr<Texture> paint(int size, Shade shade) {
    auto texture = std::make_shared<Texture>();
    texture->resize(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Samples at pixel centres, so u and v stay strictly between 0 and 1.
            Vec3 c = shade((x + 0.5f) / size, (y + 0.5f) / size);
            texture->setPixel(x, y, toByte(c.x), toByte(c.y), toByte(c.z));
        }
    return texture;
}

} // namespace

void Texture::resize(int w, int h) {
    width = std::max(1, w);
    height = std::max(1, h);
    // Filling every byte with 255 gives opaque white.
    pixels.assign(static_cast<size_t>(width) * height * 4, 255);
    ++revision;
}

void Texture::setPixel(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
    ++revision;
}

std::shared_ptr<Texture> Texture::procedural(const std::string& name) {
    if (name == "white") return paint(4, [](float, float) { return Vec3(1); });
    if (name == "checker")
        return paint(64, [](float u, float v) { return Vec3(((int(u * 8) + int(v * 8)) % 2) ? 1.0f : 0.55f); });
    if (name == "grid")
        return paint(128, [](float u, float v) {
            // A cell is 16 pixels wide, so only its first pixel centre (0.03) falls below 0.06 and
            // the next (0.09) does not: lines are one pixel thick.
            float lineU = std::fmod(u * 8, 1.0f), lineV = std::fmod(v * 8, 1.0f);
            bool line = lineU < 0.06f || lineV < 0.06f;
            return Vec3(line ? 0.35f : 0.9f);
        });
    if (name == "noise") return paint(128, [](float u, float v) { return Vec3(0.6f + 0.4f * tiledNoise(u, v, 4)); });
    if (name == "asphalt")
        return paint(128, [](float u, float v) {
            float grain = tiledNoise(u, v, 16);
            return Vec3(0.75f + 0.25f * grain);
        });
    if (name == "grass")
        return paint(128, [](float u, float v) {
            float patches = tiledNoise(u, v, 4), blades = tiledNoise(u, v, 32);
            return Vec3(0.55f + 0.25f * patches, 0.8f + 0.2f * blades, 0.5f + 0.2f * patches);
        });
    return nullptr;
}

std::shared_ptr<Texture> Texture::loadFile(const std::string& path) {
    auto texture = std::make_shared<Texture>();
    if (!readImage(path, texture->width, texture->height, texture->pixels)) {
        Log::error("could not read image " + path);
        return nullptr;
    }
    // The reader wrote straight into the fields, past resize and setPixel, so the revision is
    // raised by hand.
    ++texture->revision;
    return texture;
}

} // namespace engine
