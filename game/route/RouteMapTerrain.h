#pragma once
#include "engine/core/MathTypes.h"
#include "game/route/RouteMapGeometry.h"

#include <memory>
#include <vector>

namespace engine {
class Heightfield;
}

namespace game::route_map {

// The ground of the map: gentle country shaped round the roads, the road corridors themselves
// at the road surface (the terrain is what the wheels drive on; the road meshes lie a few
// centimetres above it), hills away from the roads, mountains along the west, north and east
// edges and the sea shore in the south.
struct Terrain {
    static constexpr int kResolution = 501; // 2 m between samples
    static constexpr float kSeaLevel = 0.3f;
    // Either side of the centreline the ground is held at the road's height this far...
    static constexpr float kFlatHalfWidth = kRoadWidth / 2 + 1.5f;
    // ...and blends into the country over this much more.
    static constexpr float kEmbankment = 18;

    std::shared_ptr<engine::Heightfield> heights;
    std::vector<float> roadDistance; // per sample, metres to the nearest road (capped)

    float cell() const;
    // Bilinear over the samples.
    float heightAt(float x, float z) const;
    float distanceToRoad(float x, float z) const;
};

Terrain buildTerrain(const RouteNetwork& network);

} // namespace game::route_map
