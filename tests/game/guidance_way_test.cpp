// The guidance's ways along the road graph, on both play maps and on a small map of its own,
// and the guide that follows a vehicle along them. No scene: the level data alone.
#include "engine/geometry/MeshData.h"
#include "game/cargo/CargoMapData.h"
#include "game/guidance/Guide.h"
#include "game/guidance/Objectives.h"
#include "game/guidance/RoadGraph.h"
#include "game/guidance/RouteLine.h"
#include "game/route/RouteMapGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using engine::Vec2;
using engine::Vec3;
using game::map::CurvePoint;
namespace gd = game::guidance;

namespace {

float flatDistance(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// A way a driver can follow: from `from` to `to`, a point about every metre with no jump (so it
// never cuts across country between two roads; where two stretches meet a step may reach 1.5 m),
// and no longer than `longest`.
void expectDrivable(const std::vector<CurvePoint>& way, Vec3 from, Vec3 to, float longest) {
    ASSERT_FALSE(way.empty());
    EXPECT_LT(flatDistance(way.front().position, from), 1.0f);
    EXPECT_LT(flatDistance(way.back().position, to), 1.0f);
    for (size_t i = 1; i < way.size(); ++i) {
        const float step = flatDistance(way[i].position, way[i - 1].position);
        ASSERT_LT(step, 1.55f) << "a jump at " << way[i].distance << " m";
        // Directions run the way it is driven.
        const Vec2 travel = Vec2(way[i].position.x - way[i - 1].position.x, way[i].position.z - way[i - 1].position.z);
        if (step > 0.3f) {
            ASSERT_GT(glm::dot(travel / step, way[i].direction), 0.9f) << "at " << way[i].distance << " m";
        }
    }
    EXPECT_LE(way.back().distance, longest + 1.0f);
    EXPECT_GE(way.back().distance, flatDistance(from, to) - 1.0f);
}

TEST(GuidanceWay, EveryRouteLevelLeadsFromItsStartToThePickUpThenTheDropOffAlongRoads) {
    const game::route_map::RouteNetwork network;
    const gd::RoadGraph graph(network);
    const auto& levels = game::route_map::levelRoutes();
    for (int level = 1; level <= 12; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const auto plan = network.plan(level);
        const auto& data = levels[static_cast<size_t>(level - 1)];
        const Vec3 start = plan.route.front().position;
        const auto objectives = gd::routeObjectives(network, level);
        ASSERT_EQ(objectives.size(), 2u);
        EXPECT_EQ(objectives[0].words, "Pick up the luggage");
        EXPECT_EQ(objectives[1].words, "Deliver to the drop-off");
        // The level's own way is one way there, so the shortest is no longer.
        expectDrivable(graph.way(graph.nearest(start), graph.nearest(objectives[0].position)), start, plan.pickUp.position,
                       data.pickUp);
        expectDrivable(graph.way(graph.nearest(plan.pickUp.position), graph.nearest(objectives[1].position)),
                       plan.pickUp.position, plan.dropOff.position, data.dropOff - data.pickUp);
    }
}

TEST(GuidanceWay, EveryCargoLevelLeadsFromTheDepotToItsFinishAlongRoads) {
    const game::cargo_map::CargoNetwork network;
    const gd::RoadGraph graph(network);
    const auto& levels = game::cargo_map::cargoLevels();
    for (size_t level = 0; level < levels.size(); ++level) {
        SCOPED_TRACE(levels[level].name);
        const auto objectives = gd::cargoObjectives(network, level);
        ASSERT_EQ(objectives.size(), 1u);
        EXPECT_EQ(objectives[0].words, "Reach the finish");
        const Vec3 depot = game::cargo_map::depot().position;
        expectDrivable(graph.way(graph.nearest(depot), graph.nearest(objectives[0].position)), depot,
                       network.plan(level).finish.position, levels[level].finish);
    }
}

// A small map: a straight road and a long detour between the same two junctions, a spur off the
// detour's top, and a road nothing joins.
game::map::MapData smallMap() {
    using game::map::RoadPoint;
    auto at = [](float x, float z) { return RoadPoint{x, z, 0, game::map::kFreeHeading, false, 0}; };
    game::map::MapData map;
    map.size = 1000;
    map.roads = {
        {"Straight", 1, {at(100, 100), at(300, 100)}, 8, {}},
        {"Detour", 1, {at(100, 100), at(200, 300), at(300, 100)}, 8, {}},
        {"Spur", 1, {at(200, 300), at(200, 420)}, 8, {}},
        {"Island", 1, {at(700, 700), at(800, 700)}, 8, {}},
    };
    return map;
}

class GuidanceMap : public ::testing::Test {
protected:
    game::map::MapData data = smallMap();
    game::map::RoadNetwork network{data};
    gd::RoadGraph graph{network};
    float detourHalf() const { return network.roads()[1].pointDistance(1); }
};

TEST_F(GuidanceMap, TheWayTakesTheShorterRoadAndFollowsItsRoadsInOrder) {
    EXPECT_EQ(graph.nodeCount(), 6u) << "the two shared ends, the detour's top, the spur's end and the island's two";
    struct Case {
        const char* name;
        Vec3 from, to;
        float length;           // expected, metres
        std::vector<int> roads; // the roads it runs along, in order
    };
    const std::vector<Case> cases = {
        {"along one road", {120, 0, 102}, {280, 0, 99}, 160, {0}},
        {"back off the detour and along the straight", network.roads()[1].at(10).position, {300, 0, 100}, 210, {1, 0}},
        {"back to a junction and up the detour", {130, 0, 100}, {200, 0, 300}, 30 + detourHalf(), {0, 1}},
        {"over the detour's top onto the spur", {300, 0, 100}, {200, 0, 400}, detourHalf() + 100, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto stretches = graph.stretches(graph.nearest(c.from), graph.nearest(c.to));
        std::vector<int> roads;
        for (const auto& s : stretches) roads.push_back(s.road);
        EXPECT_EQ(roads, c.roads);
        const auto way = graph.way(graph.nearest(c.from), graph.nearest(c.to));
        ASSERT_FALSE(way.empty());
        EXPECT_NEAR(way.back().distance, c.length, 1.5f);
    }
}

TEST_F(GuidanceMap, NoWayToARoadNothingJoins) {
    EXPECT_TRUE(graph.way(graph.nearest({150, 0, 100}), graph.nearest({750, 0, 700})).empty());
    EXPECT_EQ(graph.nearest({750, 0, 705}).road, 3);
}

TEST_F(GuidanceMap, TheGuideKeepsItsWayWhileTheVehicleFollowsItAndPlansAgainWhenItStraysOrAdvances) {
    gd::Guide guide(graph, {{"first", {280, 0, 100}}, {"second", {200, 0, 420}}});
    ASSERT_NE(guide.objective(), nullptr);
    EXPECT_EQ(guide.objective()->words, "first");

    EXPECT_TRUE(guide.follow({110, 0, 100})) << "planned at the first call";
    EXPECT_NEAR(guide.remaining(), 170, 1.5f);
    EXPECT_FALSE(guide.follow({150, 0, 101})) << "on the way: kept";
    EXPECT_NEAR(guide.along(), 40, 1.0f);
    EXPECT_NEAR(guide.remaining(), 130, 1.5f);

    // Off the road, well away from the way: planned afresh from the nearest road.
    EXPECT_TRUE(guide.follow({150, 0, 140}));
    EXPECT_LT(flatDistance(guide.way().front().position, graph.nearest({150, 0, 140}).position), 0.01f);
    EXPECT_LT(flatDistance(guide.way().back().position, {280, 0, 100}), 1.0f);

    guide.advance();
    EXPECT_EQ(guide.objective()->words, "second");
    EXPECT_TRUE(guide.follow({280, 0, 100})) << "the next objective is planned at once";
    EXPECT_LT(flatDistance(guide.way().back().position, {200, 0, 420}), 1.0f);

    guide.advance();
    EXPECT_TRUE(guide.finished());
    EXPECT_EQ(guide.objective(), nullptr);
    EXPECT_TRUE(guide.follow({200, 0, 420})) << "the way is taken down once";
    EXPECT_TRUE(guide.way().empty());
    EXPECT_FALSE(guide.follow({200, 0, 420}));
}

TEST_F(GuidanceMap, TheRouteLineIsChevronsOnTheRoadFromWhereItStartsPointingTheWayItRuns) {
    const auto way = graph.way(graph.nearest({100, 0, 100}), graph.nearest({300, 0, 100})); // along +x
    engine::MeshData mesh;
    const gd::RouteLineLook look; // a chevron every 6 m of the way, counted from its start
    gd::fillRouteLine(mesh, way, 50, look);
    const uint64_t first = mesh.revision;
    // From the first multiple of the spacing past 50 m to the last that fits before the end.
    const size_t vertices = 8; // two arms of four corners
    ASSERT_EQ(mesh.positions.size(), 25 * vertices);
    for (size_t k = 0; k < 25; ++k) {
        SCOPED_TRACE("chevron " + std::to_string(k));
        Vec3 tip{-1e9f, 0, 0};
        float reach = 0;
        for (size_t v = k * vertices; v < (k + 1) * vertices; ++v) {
            const Vec3 p = mesh.positions[v];
            if (p.x > tip.x) tip = p;
            EXPECT_NEAR(p.y, look.lift, 0.01f) << "just over the road's surface";
            reach = std::max(reach, std::abs(p.z - 100));
        }
        // The tip leads, on the centreline; the arms reach back to either side.
        EXPECT_NEAR(tip.x, 100 + 54 + 6.0f * static_cast<float>(k) + look.length / 2, 0.05f);
        EXPECT_NEAR(tip.z, 100, 0.05f);
        EXPECT_NEAR(reach, look.width / 2, 0.05f);
    }
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
        const Vec3 a = mesh.positions[mesh.indices[t]], b = mesh.positions[mesh.indices[t + 1]], c = mesh.positions[mesh.indices[t + 2]];
        ASSERT_GT(glm::cross(b - a, c - a).y, 0) << "faces up";
    }
    gd::fillRouteLine(mesh, {}, 0, look);
    EXPECT_TRUE(mesh.positions.empty() && mesh.indices.empty());
    EXPECT_GT(mesh.revision, first) << "each fill has the renderer upload it afresh";
}

} // namespace
