/*
 * Keeps a square grid of heights and answers height and slope queries at points between its
 * samples. resize lays out a flat grid; normal measures the slope through sample, one cell to
 * either side.
 */
#include "engine/geometry/Heightfield.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Heightfield::resize(int samplesPerSide, Vec3 extent) {
    resolution = std::max(2, samplesPerSide);
    size = extent;
    heights.assign(static_cast<size_t>(resolution) * resolution, 0.0f);
    ++revision;
}

float Heightfield::sample(float x, float z) const {
    if (resolution < 2) return 0;
    float fx = std::clamp(x / size.x * (resolution - 1), 0.0f, float(resolution - 1));
    float fz = std::clamp(z / size.z * (resolution - 1), 0.0f, float(resolution - 1));
    // The cell index stops one short of the last sample so that i + 1 stays inside the grid. With
    // resolution 5 and x at size.x, fx is 4, i is 3 and tx is 1, which picks the last sample.
    int i = std::min(int(fx), resolution - 2);
    int j = std::min(int(fz), resolution - 2);
    float tx = fx - i, tz = fz - j;
    float h00 = at(i, j), h10 = at(i + 1, j), h01 = at(i, j + 1), h11 = at(i + 1, j + 1);
    return (h00 * (1 - tx) + h10 * tx) * (1 - tz) + (h01 * (1 - tx) + h11 * tx) * tz;
}

Vec3 Heightfield::normal(float x, float z) const {
    float dx = size.x / (resolution - 1), dz = size.z / (resolution - 1);
    float hl = sample(x - dx, z), hr = sample(x + dx, z), hd = sample(x, z - dz), hu = sample(x, z + dz);
    return glm::normalize(Vec3((hl - hr) / (2 * dx), 1.0f, (hd - hu) / (2 * dz)));
}

float Heightfield::minHeight() const { return heights.empty() ? 0 : *std::min_element(heights.begin(), heights.end()); }
float Heightfield::maxHeight() const { return heights.empty() ? 0 : *std::max_element(heights.begin(), heights.end()); }

} // namespace engine
