#pragma once
#include "engine/geometry/Heightfield.h"
#include "game/map/MapData.h"
#include "game/map/MapTerrain.h"

namespace game::map {

// A copy of a map with a small ground, so building it in a test is quick.
inline MapData smallCopy(const MapData& data) {
    MapData copy = data;
    copy.terrain.resolution = 65;
    return copy;
}

// The same ground sample for sample, with the same distances to the roads.
inline bool sameGround(const Terrain& a, const Terrain& b) {
    return a.heights->resolution == b.heights->resolution && a.heights->heights == b.heights->heights &&
           a.roadDistance == b.roadDistance && a.size == b.size;
}

} // namespace game::map
