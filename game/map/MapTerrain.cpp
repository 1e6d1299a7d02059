/*
 * Builds the ground of a map as a square grid of heights fitted to its roads. buildTerrain first
 * traces the roads into per-sample distances, heights and corridor widths, and averages road
 * heights into a coarse regional level. It then works out the open country for a sample from that
 * level plus hills, mountains and shore, and blends it into the road height across the embankment.
 * The road distances are kept in the Terrain, so distanceToRoad can answer later without the
 * network.
 */
#include "game/map/MapTerrain.h"

#include "engine/geometry/Heightfield.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace game::map {

using engine::Vec2;

namespace {

// Eases from 0 at a to 1 at b, flat at both ends. The edges may be given in falling order:
// smoothstep(100, 0, 25) has t = 0.75 and gives about 0.84. They must differ, since their
// difference is the divisor.
float smoothstep(float a, float b, float x) {
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Mixes a lattice point and a seed into repeatable bits. The arithmetic is unsigned, so it wraps
// on overflow and takes negative coordinates without trouble.
uint32_t hash(int x, int z, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(z) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Smooth value noise in 0..1 with the given wavelength.
float valueNoise(float x, float z, float wavelength, uint32_t seed) {
    const float fx = x / wavelength, fz = z / wavelength;
    // Floor rather than a plain cast: a cast would round -0.5 up to 0 and break the pattern across
    // the axes.
    const int ix = static_cast<int>(std::floor(fx)), iz = static_cast<int>(std::floor(fz));
    const float tx = smoothstep(0, 1, fx - ix), tz = smoothstep(0, 1, fz - iz);
    // The low 16 bits divided by 65535 cover 0..1 with both ends included.
    auto v = [&](int dx, int dz) { return (hash(ix + dx, iz + dz, seed) & 0xffff) / 65535.0f; };
    const float a = v(0, 0) + (v(1, 0) - v(0, 0)) * tx;
    const float b = v(0, 1) + (v(1, 1) - v(0, 1)) * tx;
    return a + (b - a) * tz;
}

// Three wavelengths of noise whose weights add up to 1, so the sum stays in 0..1. Different seeds
// keep the layers from repeating one another.
float hills(float x, float z, uint32_t seed) {
    return 0.55f * valueNoise(x, z, 240, seed) + 0.3f * valueNoise(x, z, 110, seed + 1) + 0.15f * valueNoise(x, z, 45, seed + 2);
}

// Row by row, sample (i, j) is at j * resolution + i in all three arrays.
struct RoadField {
    int resolution = 0;
    float cell = 0;
    std::vector<float> distance;
    std::vector<float> height;
    std::vector<float> flat; // half the width of the nearest road's flat corridor
};

// For every sample near a road: the distance to the nearest centreline, the road's height
// there and its corridor, from the segments between road samples.
RoadField traceRoads(const RoadNetwork& network, const TerrainShape& shape, float cell) {
    const int resolution = shape.resolution;
    const float reach = shape.reach;
    const size_t count = static_cast<size_t>(resolution) * resolution;
    // A distance still equal to reach marks a sample without a road near it; its height and flat
    // stay 0 and mean nothing.
    RoadField field{resolution, cell, std::vector<float>(count, reach), std::vector<float>(count, 0), std::vector<float>(count, 0)};
    for (const RoadCurve& road : network.roads()) {
        const float flat = road.width() / 2 + shape.verge;
        const auto& s = road.samples();
        for (size_t k = 1; k < s.size(); ++k) {
            const Vec2 a{s[k - 1].position.x, s[k - 1].position.z}, b{s[k].position.x, s[k].position.z};
            const Vec2 ab = b - a;
            // The floor keeps the division below finite when two samples share the same x and z.
            const float len2 = std::max(glm::dot(ab, ab), 1e-6f);
            // Only grid samples in the segment's bounding box, widened by reach and cut to the
            // map, are visited. With x from 100 to 101, reach 60 and cell 4, columns 10 to 41 are
            // tested.
            const int i0 = std::max(0, static_cast<int>(std::floor((std::min(a.x, b.x) - reach) / cell)));
            const int i1 = std::min(resolution - 1, static_cast<int>(std::ceil((std::max(a.x, b.x) + reach) / cell)));
            const int j0 = std::max(0, static_cast<int>(std::floor((std::min(a.y, b.y) - reach) / cell)));
            const int j1 = std::min(resolution - 1, static_cast<int>(std::ceil((std::max(a.y, b.y) + reach) / cell)));
            for (int j = j0; j <= j1; ++j)
                for (int i = i0; i <= i1; ++i) {
                    const Vec2 p{i * cell, j * cell};
                    // Position of the closest point along the segment, held to its ends; the same
                    // t picks the road height below.
                    const float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
                    const float d = glm::length(p - (a + ab * t));
                    const size_t at = static_cast<size_t>(j) * resolution + i;
                    // The nearest segment wins whatever the order of the roads; at equal distance
                    // the earlier one stays.
                    if (d < field.distance[at]) {
                        field.distance[at] = d;
                        field.height[at] = s[k - 1].position.y + (s[k].position.y - s[k - 1].position.y) * t;
                        field.flat[at] = flat;
                    }
                }
        }
    }
    return field;
}

// The lie of the land between the roads: a coarse grid of road heights weighted by closeness.
std::vector<float> regionalLevel(const RoadNetwork& network, int cells, float coarseCell) {
    std::vector<engine::Vec3> marks;
    for (const RoadCurve& road : network.roads())
        for (size_t k = 0; k < road.samples().size(); k += 10) marks.push_back(road.samples()[k].position);
    std::vector<float> level(static_cast<size_t>(cells + 1) * (cells + 1), 0);
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            const Vec2 p{i * coarseCell, j * coarseCell};
            double sum = 0, weights = 0;
            for (const auto& m : marks) {
                const Vec2 d = Vec2(m.x, m.z) - p;
                // The 900 is 30 m squared: it keeps the weight finite at a mark itself and softens
                // its pull. The weight is 1/900 at the mark, half of that at 30 m and a tenth at
                // 90 m.
                const double w = 1.0 / (glm::dot(d, d) + 900.0);
                sum += w * m.y;
                weights += w;
            }
            level[static_cast<size_t>(j) * (cells + 1) + i] = static_cast<float>(sum / weights);
        }
    return level;
}

// The grid has cellsPerSide + 1 nodes a side. Positions off the grid take its border value, and
// the clamp stops just short of the last node so that i + 1 and j + 1 stay inside: with 4 cells, x
// = 4 * cell reads nodes 3 and 4.
float bilinear(const std::vector<float>& grid, int cellsPerSide, float cell, float x, float z) {
    const float fx = std::clamp(x / cell, 0.0f, static_cast<float>(cellsPerSide) - 1e-3f);
    const float fz = std::clamp(z / cell, 0.0f, static_cast<float>(cellsPerSide) - 1e-3f);
    const int i = static_cast<int>(fx), j = static_cast<int>(fz);
    const float tx = fx - i, tz = fz - j;
    const int stride = cellsPerSide + 1;
    auto at = [&](int a, int b) { return grid[static_cast<size_t>(b) * stride + a]; };
    const float lo = at(i, j) + (at(i + 1, j) - at(i, j)) * tx;
    const float hi = at(i, j + 1) + (at(i + 1, j + 1) - at(i, j + 1)) * tx;
    return lo + (hi - lo) * tz;
}

// Distance to the nearest edge that has mountains; infinite when none has.
float mountainEdge(float x, float z, float size, const TerrainShape& shape) {
    float edge = INFINITY;
    if (shape.mountainsWest) edge = std::min(edge, x);
    if (shape.mountainsEast) edge = std::min(edge, size - x);
    if (shape.mountainsNorth) edge = std::min(edge, size - z);
    if (shape.mountainsSouth) edge = std::min(edge, z);
    return edge;
}

// The country before the roads cut into it.
float countryHeight(float x, float z, float regional, float roadDistance, float size, const TerrainShape& shape) {
    // hillBase is the noise value that leaves the regional level as it is; lower noise makes
    // hollows. Close to a road the hills fade out.
    float h = regional + shape.hillHeight * (hills(x, z, shape.hillSeed) - shape.hillBase) *
                             smoothstep(shape.hillsFrom, shape.hillsFull, roadDistance);
    // 1 at the map edge, 0 from mountainBand inwards; the square below makes the foot gentle. At
    // 100 m with a 400 m band this is 0.75, which gives 0.56 of the height. An infinite edge
    // distance gives 0.
    const float mountains = 1 - std::clamp(mountainEdge(x, z, size, shape) / shape.mountainBand, 0.0f, 1.0f);
    h += (shape.mountainHeight + shape.mountainRoughness * valueNoise(x, z, 70, shape.mountainSeed)) * mountains * mountains *
         smoothstep(20, 70, roadDistance);
    if (shape.shore <= 0) return h;
    // The shore: down to the sea bed along the south edge, clear of the roads.
    const float shore = smoothstep(shape.shore, 0, z) * smoothstep(8, 25, roadDistance);
    return h + (shape.seaBed - h) * shore;
}

} // namespace

// Samples lie on both borders, so there is one cell fewer than samples: 501 samples over 1000 m
// are 2 m apart.
float Terrain::cell() const { return size / static_cast<float>(shape.resolution - 1); }

float Terrain::heightAt(float x, float z) const { return heights ? heights->sample(x, z) : 0; }

float Terrain::distanceToRoad(float x, float z) const {
    return bilinear(roadDistance, shape.resolution - 1, cell(), x, z);
}

Terrain buildTerrain(const RoadNetwork& network) {
    Terrain terrain;
    terrain.shape = network.data().terrain;
    terrain.size = network.data().size;
    const TerrainShape& shape = terrain.shape;
    const float size = terrain.size;
    const int res = shape.resolution;
    // Needs the shape and size set above.
    const float cell = terrain.cell();
    const RoadField roads = traceRoads(network, shape, cell);
    // Rounded up so the coarse grid covers the far border: 1000 m in 64 m cells takes 16.
    const int coarseCells = static_cast<int>(std::ceil(size / shape.coarseCell));
    const std::vector<float> regional = regionalLevel(network, coarseCells, shape.coarseCell);

    terrain.heights = std::make_shared<engine::Heightfield>();
    terrain.heights->resize(res, {size, 0, size});
    terrain.roadDistance = roads.distance;
    for (int j = 0; j < res; ++j)
        for (int i = 0; i < res; ++i) {
            const float x = i * cell, z = j * cell;
            const size_t at = static_cast<size_t>(j) * res + i;
            const float d = roads.distance[at];
            const float country = countryHeight(x, z, bilinear(regional, coarseCells, shape.coarseCell, x, z), d, size, shape);
            const float flat = roads.flat[at];
            const float blend = smoothstep(flat, flat + shape.embankment, d);
            // Up to flat the ground is at road height, from flat + embankment on it is pure
            // country. With flat 6 and embankment 12, a sample 12 m out is halfway. Samples beyond
            // reach skip the blend, as their road height is a bare 0. Reach should cover corridor
            // and embankment, or the ground steps where it ends.
            terrain.heights->at(i, j) = d < shape.reach ? roads.height[at] + (country - roads.height[at]) * blend : country;
        }
    ++terrain.heights->revision;
    return terrain;
}

} // namespace game::map
