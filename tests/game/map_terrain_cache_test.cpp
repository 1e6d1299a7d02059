#include "engine/geometry/Heightfield.h"
#include "game/cargo/CargoMapData.h"
#include "game/map/TerrainCache.h"
#include "game/route/RouteMapData.h"
#include "support/SmallGround.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <thread>

using namespace game;
using namespace game::map;

namespace {

TEST(TerrainCache, LaterLoadsGetTheGroundBuiltFirst) {
    const MapData data = smallCopy(route_map::routeMap());
    const RoadNetwork network(data);
    const Terrain first = cachedTerrain(network);
    const Terrain again = cachedTerrain(RoadNetwork(data));
    EXPECT_EQ(first.heights.get(), again.heights.get()) << "built a second time";
    EXPECT_TRUE(sameGround(first, buildTerrain(network)));
}

// Each kind of change to the data gives another key; the two maps of the game differ too.
TEST(TerrainCache, AnyChangeToTheDataChangesTheKey) {
    const MapData base = route_map::routeMap();
    const uint64_t baseKey = mapDataKey(base);
    EXPECT_EQ(mapDataKey(MapData(base)), baseKey);
    EXPECT_NE(mapDataKey(cargo_map::cargoMap()), baseKey);
    const std::pair<const char*, std::function<void(MapData&)>> changes[] = {
        {"map size", [](MapData& d) { d.size += 1; }},
        {"a road point's height", [](MapData& d) { d.roads.front().points.front().y += 0.5f; }},
        {"a road point held", [](MapData& d) { d.roads.back().points.back().hold ^= true; }},
        {"a road's width", [](MapData& d) { d.roads.front().width += 1; }},
        {"a road's group", [](MapData& d) { d.roads.front().group += 1; }},
        {"a new road", [](MapData& d) { d.roads.push_back(d.roads.front()); }},
        {"surface waves", [](MapData& d) { d.roads.front().bumps.push_back({}); }},
        {"the hill seed", [](MapData& d) { d.terrain.hillSeed += 1; }},
        {"the shore", [](MapData& d) { d.terrain.shore += 1; }},
        {"mountains to the south", [](MapData& d) { d.terrain.mountainsSouth ^= true; }},
        {"the woods", [](MapData& d) { d.woods.treeLine += 1; }},
        {"a village", [](MapData& d) { d.villages.push_back({{10, 10}, 20}); }},
    };
    for (const auto& [what, change] : changes) {
        MapData changed = base;
        change(changed);
        EXPECT_NE(mapDataKey(changed), baseKey) << what;
    }
}

// Changed data is never served the ground of the old.
TEST(TerrainCache, ChangedDataGetsItsOwnGround) {
    const MapData data = smallCopy(route_map::routeMap());
    MapData hillier = data;
    hillier.terrain.hillHeight *= 2;
    const Terrain original = cachedTerrain(RoadNetwork(data));
    const Terrain changed = cachedTerrain(RoadNetwork(hillier));
    EXPECT_NE(original.heights.get(), changed.heights.get());
    EXPECT_TRUE(sameGround(changed, buildTerrain(RoadNetwork(hillier))));
    EXPECT_FALSE(sameGround(changed, original));
}

// The level menu starts the build on a worker; the load then finds that ground.
// The worker builds from its own copy: the caller's data may go at once (as statics do at exit)
// and a later load of the same map gets the ground the worker built.
TEST(TerrainCache, BuiltAheadFromItsOwnCopyOfTheData) {
    MapData data = smallCopy(route_map::routeMap());
    data.terrain.hillSeed += 100; // a map no other test built
    const MapData kept = data;
    buildTerrainAhead(data);
    data = MapData{}; // what the worker was given is gone
    const RoadNetwork network(kept);
    const Terrain ground = cachedTerrain(network);
    EXPECT_EQ(ground.heights.get(), cachedTerrain(network).heights.get());
    EXPECT_TRUE(sameGround(ground, buildTerrain(network)));
}

} // namespace
