/*
 * Builds the map's ground as a grid of heights that meets the roads at their own level.
 * buildTerrain first has traceRoads measure the grid samples against the road segments and
 * regionalLevel spread road heights over a coarse grid. countryHeight then adds hills, mountains
 * and shore to that level, and the final loop blends the result with the traced road height. The
 * distance grid is also kept in the Terrain for distanceToRoad. The noise seeds are fixed, so the
 * same network gives the same ground.
 */
#include "game/route/RouteMapTerrain.h"

#include "engine/geometry/Heightfield.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace game::route_map {

using engine::Vec2;

namespace {

constexpr float kReach = 60;         // metres round a road where its distance is worked out
constexpr float kCoarseCell = 40;    // the regional level that the roads set
constexpr float kSeaShore = 24;      // z below which the land falls to the sea
constexpr float kMountainBand = 110; // width of the mountains along the other edges

// The edges may be given in reverse for a falling ramp: smoothstep(24, 0, z) is 1 at z = 0, 0.5 at
// 12 and 0 from 24 on. Equal edges would divide by zero.
float smoothstep(float a, float b, float x) {
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

uint32_t hash(int x, int z, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(z) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Smooth value noise in 0..1 with the given wavelength.
float valueNoise(float x, float z, float wavelength, uint32_t seed) {
    const float fx = x / wavelength, fz = z / wavelength;
    // floor keeps -0.3 in cell -1; a plain cast would fold it into cell 0 and break the noise
    // along the axes.
    const int ix = static_cast<int>(std::floor(fx)), iz = static_cast<int>(std::floor(fz));
    const float tx = smoothstep(0, 1, fx - ix), tz = smoothstep(0, 1, fz - iz);
    auto v = [&](int dx, int dz) { return (hash(ix + dx, iz + dz, seed) & 0xffff) / 65535.0f; };
    const float a = v(0, 0) + (v(1, 0) - v(0, 0)) * tx;
    const float b = v(0, 1) + (v(1, 1) - v(0, 1)) * tx;
    return a + (b - a) * tz;
}

float hills(float x, float z) {
    return 0.55f * valueNoise(x, z, 240, 11) + 0.3f * valueNoise(x, z, 110, 12) + 0.15f * valueNoise(x, z, 45, 13);
}

struct RoadField {
    int resolution = 0;
    float cell = 0;
    std::vector<float> distance;
    std::vector<float> height;
};

// For every sample near a road: the distance to the nearest centreline and the road's height
// there, from the segments between road samples.
RoadField traceRoads(const RouteNetwork& network, int resolution, float cell) {
    // Samples that no road reaches keep distance kReach and height 0; that 0 is a filler, not a
    // road height.
    RoadField field{resolution, cell, std::vector<float>(static_cast<size_t>(resolution) * resolution, kReach),
                    std::vector<float>(static_cast<size_t>(resolution) * resolution, 0)};
    for (const RoadCurve& road : network.roads()) {
        const auto& s = road.samples();
        for (size_t k = 1; k < s.size(); ++k) {
            const Vec2 a{s[k - 1].position.x, s[k - 1].position.z}, b{s[k].position.x, s[k].position.z};
            const Vec2 ab = b - a;
            // The lower bound avoids 0 / 0 when two road samples coincide in plan.
            const float len2 = std::max(glm::dot(ab, ab), 1e-6f);
            const int i0 = std::max(0, static_cast<int>(std::floor((std::min(a.x, b.x) - kReach) / cell)));
            const int i1 = std::min(resolution - 1, static_cast<int>(std::ceil((std::max(a.x, b.x) + kReach) / cell)));
            const int j0 = std::max(0, static_cast<int>(std::floor((std::min(a.y, b.y) - kReach) / cell)));
            const int j1 = std::min(resolution - 1, static_cast<int>(std::ceil((std::max(a.y, b.y) + kReach) / cell)));
            for (int j = j0; j <= j1; ++j)
                for (int i = i0; i <= i1; ++i) {
                    const Vec2 p{i * cell, j * cell};
                    // Projects the sample onto the segment, held to its ends: for a = (0, 0), b =
                    // (10, 0) and p = (4, 3), t is 0.4 and d is 3, so the height lies 40% of the
                    // way from a's to b's.
                    const float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
                    const float d = glm::length(p - (a + ab * t));
                    const size_t at = static_cast<size_t>(j) * resolution + i;
                    if (d < field.distance[at]) {
                        field.distance[at] = d;
                        field.height[at] = s[k - 1].position.y + (s[k].position.y - s[k - 1].position.y) * t;
                    }
                }
        }
    }
    return field;
}

// The lie of the land between the roads: a coarse grid of road heights weighted by closeness.
std::vector<float> regionalLevel(const RouteNetwork& network, int cells) {
    std::vector<engine::Vec3> marks;
    for (const RoadCurve& road : network.roads())
        for (size_t k = 0; k < road.samples().size(); k += 10) marks.push_back(road.samples()[k].position);
    std::vector<float> level(static_cast<size_t>(cells + 1) * (cells + 1), 0);
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            const Vec2 p{i * kCoarseCell, j * kCoarseCell};
            double sum = 0, weights = 0;
            for (const auto& m : marks) {
                const Vec2 d = Vec2(m.x, m.z) - p;
                // The 900 keeps the weight finite right on a mark and halves it at 30 m (1/900
                // against 1/1800). At least one mark is needed, or the division below is 0 / 0.
                const double w = 1.0 / (glm::dot(d, d) + 900.0);
                sum += w * m.y;
                weights += w;
            }
            level[static_cast<size_t>(j) * (cells + 1) + i] = static_cast<float>(sum / weights);
        }
    return level;
}

float bilinear(const std::vector<float>& grid, int cellsPerSide, float cell, float x, float z) {
    // Stopping just short of the far end keeps i + 1 inside the grid: with 500 cells, i is at most
    // 499. Points off the map read the nearest edge.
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

// The country before the roads cut into it.
float countryHeight(float x, float z, float regional, float roadDistance) {
    float h = regional + 14 * (hills(x, z) - 0.4f) * smoothstep(10, 170, roadDistance);
    // The z = 0 side is left out because the sea lies there. Mountains are squared below, so 55 m
    // inside the border, at 0.5, a quarter of their height is added.
    const float edge = std::min({x, kMapSize - x, kMapSize - z});
    const float mountains = 1 - std::clamp(edge / kMountainBand, 0.0f, 1.0f);
    h += (38 + 18 * valueNoise(x, z, 70, 21)) * mountains * mountains * smoothstep(20, 70, roadDistance);
    // The shore: down to the sea bed south of the coast road.
    const float shore = smoothstep(kSeaShore, 0, z) * smoothstep(8, 25, roadDistance);
    // Mixes towards -2.5, which is below kSeaLevel. Within 8 m of a road shore is 0, so the coast
    // road is not pulled down.
    return h + (-2.5f - h) * shore;
}

} // namespace

float Terrain::cell() const { return kMapSize / (kResolution - 1); }

float Terrain::heightAt(float x, float z) const { return heights ? heights->sample(x, z) : 0; }

float Terrain::distanceToRoad(float x, float z) const {
    return bilinear(roadDistance, kResolution - 1, cell(), x, z);
}

Terrain buildTerrain(const RouteNetwork& network) {
    Terrain terrain;
    const int res = Terrain::kResolution;
    const float cell = terrain.cell();
    const RoadField roads = traceRoads(network, res, cell);
    const int coarseCells = static_cast<int>(std::ceil(kMapSize / kCoarseCell));
    const std::vector<float> regional = regionalLevel(network, coarseCells);

    terrain.heights = std::make_shared<engine::Heightfield>();
    terrain.heights->resize(res, {kMapSize, 0, kMapSize});
    // Copied, not moved, because the loop below still reads roads.distance.
    terrain.roadDistance = roads.distance;
    for (int j = 0; j < res; ++j)
        for (int i = 0; i < res; ++i) {
            const float x = i * cell, z = j * cell;
            const size_t at = static_cast<size_t>(j) * res + i;
            const float d = roads.distance[at];
            const float country = countryHeight(x, z, bilinear(regional, coarseCells, kCoarseCell, x, z), d);
            const float blend = smoothstep(Terrain::kFlatHalfWidth, Terrain::kFlatHalfWidth + Terrain::kEmbankment, d);
            // 9 m into the 18 m embankment blend is 0.5, so a road at 4 and country at 10 give 7.
            // From kReach on there is no recorded road height to blend with.
            terrain.heights->at(i, j) = d < kReach ? roads.height[at] + (country - roads.height[at]) * blend : country;
        }
    ++terrain.heights->revision;
    return terrain;
}

} // namespace game::route_map
