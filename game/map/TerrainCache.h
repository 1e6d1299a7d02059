#pragma once
#include "game/map/MapTerrain.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace game::map {

// The ground of a map is the slowest part of a play scene's start (a heightfield of 501 x 501
// samples with its noise and road distances). It depends on the map data alone, so it is built
// once per process for each map and handed out again on later loads. The heightfield is shared
// between the loads: nothing changes it after it is built.
// With a disk folder (the user's cache folder), a ground not yet built in this process is read
// from the file a former run left there, or built and written there for the next run; a file
// that does not check out (damaged, cut short, of other data or of an older build of grounds) is
// built anew and replaced. The process keeps one copy of the heights, shared by every ground it
// hands out; the road distances, needed only while a scene is built, come from the disk copy for
// each call and are kept in memory only where there is no disk copy (or it went missing).
Terrain cachedTerrain(const RoadNetwork& network, const std::string& diskFolder = {});

// Builds the ground of the map `data` describes on a worker thread (from a copy of the data), so a
// later cachedTerrain() of that map finds it ready, or waits for the rest of it. Where threads
// cannot start (the browser build) nothing happens and the load builds it as before.
void buildTerrainAhead(const MapData& data, const std::string& diskFolder = {});

// Bumped whenever buildTerrain() makes other grounds from the same data, so a file an older build
// wrote is never read (the map's digest test in tests/game says when it is due).
constexpr uint32_t groundBuildVersion = 1;
// What cachedTerrain() does when this process has not built the ground yet: the disk copy when it
// checks out, else the ground built (and written there). Builds without a folder.
Terrain groundFromDiskOrBuilt(const RoadNetwork& network, const std::string& diskFolder);
// The file the ground of `data` is kept in below `diskFolder`.
std::string groundCacheFile(const MapData& data, const std::string& diskFolder);

// A fingerprint of everything in the map data: any change to a road, the ground's shape, the woods
// or the villages gives another key, so the cache never hands out the ground of other data.
uint64_t mapDataKey(const MapData& data);

} // namespace game::map
