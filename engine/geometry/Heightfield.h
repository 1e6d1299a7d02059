#pragma once
#include "engine/core/Asset.h"
#include "engine/core/MathTypes.h"

#include <vector>

namespace engine {

// A regular grid of heights over x/z, shared by the terrain collider and the terrain renderer.
// Sample (i, j) lies at origin + (i * size.x / (resolution - 1), height, j * size.z / (resolution - 1)).
class Heightfield : public Asset {
public:
    int resolution = 0;           // samples per side
    Vec3 size{0, 0, 0};           // x and z extent; y unused
    std::vector<float> heights;   // resolution * resolution, row j major: heights[j * resolution + i]

    void resize(int samplesPerSide, Vec3 extent);
    float at(int i, int j) const { return heights[static_cast<size_t>(j) * resolution + i]; }
    float& at(int i, int j) { return heights[static_cast<size_t>(j) * resolution + i]; }
    // Bilinear height at a local (x, z); clamped at the edges.
    float sample(float x, float z) const;
    Vec3 normal(float x, float z) const;
    float minHeight() const;
    float maxHeight() const;
    uint64_t revision = 0;
};

} // namespace engine
