#pragma once
#include "engine/core/MathTypes.h"
#include "game/map/RoadNetwork.h"

#include <memory>
#include <vector>

namespace engine {
class Heightfield;
}

namespace game::map {

// The ground of a map: country shaped round the roads as its TerrainShape says, the road
// corridors themselves at the road surface (the terrain is what the wheels drive on; the road
// meshes lie a few centimetres above it).
struct Terrain {
    TerrainShape shape;
    float size = 0;
    std::shared_ptr<engine::Heightfield> heights;
    std::vector<float> roadDistance; // per sample, metres to the nearest road's centreline (capped)

    float cell() const;
    // Bilinear over the samples.
    float heightAt(float x, float z) const;
    float distanceToRoad(float x, float z) const;
};

Terrain buildTerrain(const RoadNetwork& network);

} // namespace game::map
