#pragma once
#include "game/map/MapTerrain.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace game::map {

// The ground of a map is the slowest part of a play scene's start (a heightfield of 501 x 501
// samples with its noise and road distances). It depends on the map data alone, so it is built
// once per process for each map and handed out again on later loads. The heightfield is shared
// between the loads: nothing changes it after it is built.
Terrain cachedTerrain(const RoadNetwork& network);

// Builds the ground of the map `data` describes on a worker thread (from a copy of the data), so a
// later cachedTerrain() of that map finds it ready, or waits for the rest of it. Where threads
// cannot start (the browser build) nothing happens and the load builds it as before.
void buildTerrainAhead(const MapData& data);

// A fingerprint of everything in the map data: any change to a road, the ground's shape, the woods
// or the villages gives another key, so the cache never hands out the ground of other data.
uint64_t mapDataKey(const MapData& data);

} // namespace game::map
