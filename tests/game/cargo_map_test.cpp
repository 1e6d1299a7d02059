#include "engine/core/SceneLoader.h"
#include "engine/geometry/Heightfield.h"
#include "engine/geometry/MeshData.h"
#include "game/cargo/CargoMapData.h"
#include "game/map/MapMeshes.h"
#include "game/map/MapTerrain.h"
#include "game/route/RouteMapGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace map = game::map;
namespace rm = game::route_map;
namespace cm = game::cargo_map;
using engine::Vec2;
using engine::Vec3;

float planarDistance(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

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
    // Triangle by triangle, the corners' positions and then their colours: the same drawn
    // triangles give the same digest however many of their corners the mesh shares.
    void mesh(const std::shared_ptr<engine::MeshData>& m) {
        if (!m) return add(-1.0f);
        for (uint32_t i : m->indices) add({m->positions[i].x, m->positions[i].y, m->positions[i].z});
        for (uint32_t i : m->indices) add({m->colors[i].x, m->colors[i].y, m->colors[i].z, m->colors[i].w});
    }
};

// Taken from the route map as it was built before the ground, road, tree and village code
// became the shared map mechanism: the route play scene must come out exactly the same. The
// trees count as their six shapes and each spot's pose since the woods are drawn instanced, and
// the roads were taken again when their markings became one strip per run between junctions.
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
    for (bool snow : {false, true})
        for (bool conifer : {false, true})
            for (int shade = 0; shade < 3; ++shade) props.mesh(map::treeShape(conifer, shade, snow));
    for (const map::TreeSpot& spot : spots) {
        const engine::Mat4 pose = map::treePose(spot);
        props.add(std::vector<float>(&pose[0][0], &pose[0][0] + 16));
        props.add({spot.conifer ? 1.0f : 0.0f, float(spot.shade)});
    }
    props.mesh(map::villageMesh(network, terrain));
    Digest ways;
    for (int level = 1; level <= 12; ++level)
        for (const auto& p : network.plan(level).route) ways.add({p.position.x, p.position.y, p.position.z, p.distance});

    EXPECT_EQ(heights.value, 0x6fc6c49f17e278ccull);
    EXPECT_EQ(roads.value, 0x842f073ad62897a3ull);
    EXPECT_EQ(props.value, 0xd1a4b7563ec8f41bull);
    EXPECT_EQ(ways.value, 0x58f029943aba1440ull);
}

// ---------------------------------------------------------------- the cargo map

std::string levelName(size_t level) { return "level " + std::to_string(level + 1) + " (" + cm::cargoLevels()[level].name + ")"; }

// Rise over `span` metres of a way, the steepest anywhere along it: surface waves are shorter
// than the span and average out, the climbs themselves do not.
float steepestGrade(const std::vector<map::CurvePoint>& way, float span) {
    float steepest = 0;
    for (float s = 0; s + span <= way.back().distance; s += 1) {
        const float rise = map::alongRoute(way, s + span).position.y - map::alongRoute(way, s).position.y;
        steepest = std::max(steepest, std::abs(rise) / span);
    }
    return steepest;
}

float tightestRadius(const std::vector<map::CurvePoint>& way, float span, float from = 0, float to = 1e9f) {
    float tightest = 1e9f;
    for (float s = from; s + span <= std::min(to, way.back().distance); s += 1) {
        const Vec2 a = map::alongRoute(way, s).direction, b = map::alongRoute(way, s + span).direction;
        const float turn = std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f));
        if (turn > 1e-5f) tightest = std::min(tightest, span / turn);
    }
    return tightest;
}

TEST(CargoMap, EveryLevelStartsAtTheDepotAndRunsUnbrokenWithinTheTrucksReach) {
    const cm::CargoNetwork network;
    const cm::Depot depot = cm::depot();
    ASSERT_GE(cm::cargoLevels().size(), 8u);
    for (const auto& road : network.roads()) {
        EXPECT_GE(road.width(), 6.0f) << road.data().name;
        for (const auto& bumps : road.data().bumps) EXPECT_LE(bumps.height, 0.3f) << road.data().name;
    }
    for (size_t level = 0; level < cm::cargoLevels().size(); ++level) {
        SCOPED_TRACE(levelName(level));
        const cm::LevelPlan plan = network.plan(level);
        ASSERT_GT(plan.route.size(), 100u);
        EXPECT_LT(planarDistance(plan.route.front().position, depot.position), 0.05f);
        EXPECT_NEAR(plan.route.front().position.y, depot.position.y, 0.01f);
        EXPECT_NEAR(map::headingOf(plan.route.front().direction), depot.heading, 0.1f);
        for (size_t i = 1; i < plan.route.size(); ++i) {
            ASSERT_LT(glm::length(plan.route[i].position - plan.route[i - 1].position), 1.5f) << "a jump at " << plan.route[i].distance << " m";
            // Forks join without a kink.
            ASSERT_GT(glm::dot(plan.route[i].direction, plan.route[i - 1].direction), std::cos(glm::radians(6.0f)))
                << "a kink at " << plan.route[i].distance << " m";
        }
        EXPECT_LE(steepestGrade(plan.route, 10), cm::kMaxGrade);
        EXPECT_GE(tightestRadius(plan.route, 10), cm::kMinRadius);
        for (const cm::Narrow& narrow : cm::cargoLevels()[level].narrows) {
            EXPECT_GE(narrow.width, cm::kMinPassage);
            EXPECT_LE(narrow.width + 1.2f, plan.widthAt(narrow.from)) << "the barriers stand on the road";
            // Between barriers the truck's rear wheels cut inside the front ones: no tight bends there.
            EXPECT_GE(tightestRadius(plan.route, 10, narrow.from, narrow.to), 30) << "narrow from " << narrow.from << " m";
        }
    }
}

// The wheels drive on the terrain, not on the road meshes: along every way the ground must lie
// at the road's surface, also where a branch forks off and overlaps the road it leaves.
TEST(CargoMap, TheGroundLiesAtTheRoadSurfaceAlongEveryWay) {
    const cm::CargoNetwork network;
    const map::Terrain ground = map::buildTerrain(network);
    for (size_t level = 0; level < cm::cargoLevels().size(); ++level) {
        SCOPED_TRACE(levelName(level));
        const cm::LevelPlan plan = network.plan(level);
        float worst = 0, where = 0;
        for (const auto& p : plan.route)
            for (float side : {-1.0f, 0.0f, 1.0f}) {
                // The centre and either wheel track.
                const Vec3 at = p.position + map::rightOf(p.direction) * (side * 1.05f);
                const float off = std::abs(ground.heightAt(at.x, at.z) - p.position.y);
                if (off > worst) {
                    worst = off;
                    where = p.distance;
                }
            }
        EXPECT_LT(worst, 0.06f) << "at " << where << " m";
    }
}

float firstTrucksFuelInterval() {
    std::string error;
    auto data = engine::parseJsonFile(std::string(HAULROAD_CONTENT_DIR) + "/templates/cargo_truck_0.json", &error);
    if (!data) return 0;
    for (const auto& component : (*data)["objects"][0]["components"])
        if (component["type"] == "UpgradeLoader") return component["fields"]["fuelUpgrade"][0].get<float>();
    return 0;
}

// A careful driver averages 6 m/s: on one tank of the first truck, unupgraded, that must reach
// from each refuelling station to the next and from the last to the finish.
TEST(CargoMap, StationsLieWithinOneTankOfEachOtherAndPickupsInTheLane) {
    const float interval = firstTrucksFuelInterval();
    ASSERT_GT(interval, 0) << "cargo_truck_0's fuel table";
    const float tankRange = 100 * interval * 6.0f;
    const cm::CargoNetwork network;
    for (size_t level = 0; level < cm::cargoLevels().size(); ++level) {
        SCOPED_TRACE(levelName(level));
        const cm::CargoLevel& data = cm::cargoLevels()[level];
        const cm::LevelPlan plan = network.plan(level);
        const float length = plan.route.back().distance;
        ASSERT_FALSE(data.stations.empty());
        EXPECT_LT(data.finish, length - 20) << "road runs on past the finish";
        EXPECT_GT(data.finish, data.stations.back());
        float from = 0;
        for (float station : data.stations) {
            EXPECT_GT(station, from) << "in order along the way";
            EXPECT_LE(station - from, tankRange);
            from = station;
        }
        EXPECT_LE(data.finish - from, tankRange);
        // Pickups stand in the truck's lane, clear of every barrier.
        std::vector<cm::Pickup> pickups = data.coins;
        pickups.insert(pickups.end(), data.fuel.begin(), data.fuel.end());
        for (const cm::Pickup& p : pickups) {
            EXPECT_GT(p.at, 0);
            EXPECT_LT(p.at, data.finish);
            EXPECT_LE(std::abs(p.offset), plan.widthAt(p.at) / 2 - 1.3f) << "pickup at " << p.at << " m";
            for (const cm::Narrow& n : data.narrows)
                if (p.at > n.from - 2 && p.at < n.to + 2) EXPECT_LE(std::abs(p.offset), n.width / 2 - 1.0f) << "pickup at " << p.at << " m";
        }
        // Stations and the finish lie on open road: their gantries stand beside the asphalt.
        std::vector<float> zones = data.stations;
        zones.push_back(data.finish);
        for (float zone : zones)
            for (const cm::Narrow& n : data.narrows) EXPECT_TRUE(zone < n.from - 15 || zone > n.to + 15) << "zone at " << zone << " m";
    }
}

} // namespace
