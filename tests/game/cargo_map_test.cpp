#include "engine/geometry/Heightfield.h"
#include "engine/geometry/MeshData.h"
#include "game/map/MapMeshes.h"
#include "game/map/MapTerrain.h"
#include "game/route/RouteMapGeometry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

namespace map = game::map;
namespace rm = game::route_map;

// FNV-1a over the exact bits of every value: any change to any sample or vertex shows.
struct Digest {
    uint64_t value = 1469598103934665603ull;
    void add(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 4; ++i) {
            value ^= (bits >> (8 * i)) & 0xffu;
            value *= 1099511628211ull;
        }
    }
    void add(const std::vector<float>& values) {
        for (float v : values) add(v);
    }
    void mesh(const std::shared_ptr<engine::MeshData>& m) {
        if (!m) return add(-1.0f);
        for (const auto& p : m->positions) add({p.x, p.y, p.z});
        for (const auto& c : m->colors) add({c.x, c.y, c.z, c.w});
    }
};

// Taken from the route map as it was built before the ground, road, tree and village code
// became the shared map mechanism: the route play scene must come out exactly the same.
TEST(RouteMapUnchanged, TerrainRoadsPropsAndWaysMatchTheirRecordedDigests) {
    const rm::RouteNetwork network;
    const map::Terrain terrain = map::buildTerrain(network);
    Digest heights;
    heights.add(terrain.heights->heights);
    heights.add(terrain.roadDistance);
    Digest roads;
    for (int group = 1; group <= 3; ++group) {
        roads.mesh(map::roadMesh(network, group, map::RoadPalette::green()));
        roads.mesh(map::roadMesh(network, group, map::RoadPalette::snow()));
    }
    Digest props;
    const auto spots = map::treeSpots(terrain, network.data().woods);
    for (int tz = 0; tz < 4; ++tz)
        for (int tx = 0; tx < 4; ++tx)
            for (bool snow : {false, true})
                props.mesh(map::treeMesh(spots, {tx * 250.0f, tz * 250.0f}, {(tx + 1) * 250.0f, (tz + 1) * 250.0f}, snow));
    props.mesh(map::villageMesh(network, terrain));
    Digest ways;
    for (int level = 1; level <= 12; ++level)
        for (const auto& p : network.plan(level).route) ways.add({p.position.x, p.position.y, p.position.z, p.distance});

    EXPECT_EQ(heights.value, 0x6fc6c49f17e278ccull);
    EXPECT_EQ(roads.value, 0x202e9f8df153e40full);
    EXPECT_EQ(props.value, 0x9395870dd6c52e5eull);
    EXPECT_EQ(ways.value, 0x58f029943aba1440ull);
}

} // namespace
