// The guidance in both play scenes as a player gets them (real content, real systems, headless):
// the objective in words with the level and the distance, the chevrons on the road, the minimap's
// mark of the objective as the UI draws it, and the goal markers at the stops and the finish.
#include "app/Game.h"
#include "engine/core/World.h"
#include "engine/geometry/MeshData.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Light.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "game/cargo/CargoMapData.h"
#include "game/guidance/Guide.h"
#include "game/guidance/Minimap.h"
#include "game/guidance/Navigator.h"
#include "game/menus/saved_state.h"
#include "game/route/RouteMapGeometry.h"
#include "support/GameWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

using namespace engine;
namespace gd = game::guidance;

namespace {

std::unique_ptr<World> playWorld() { return testsupport::headlessGameWorld(); }

float flatDistance(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// What the player reads in the guidance box.
struct Hud {
    World& world;
    std::string objective() const { return text("Objective"); }
    std::string distance() const { return text("Distance"); }
    // The metres the distance shows ("420 m", "1.3 km").
    float metres() const {
        const std::string shown = distance();
        const float value = std::stof(shown);
        return shown.find("km") != std::string::npos ? value * 1000 : value;
    }
    std::string text(const char* name) const {
        GameObject* box = world.find(std::string("Guidance/Hud/ObjectiveBox/") + name);
        if (!box) return "<missing>";
        return box->getComponent<Text>()->text;
    }
};

gd::Navigator& navigator(World& world) {
    auto* found = world.findObjectOfType<gd::Navigator>();
    if (!found) throw std::runtime_error("no Navigator in the scene");
    return *found;
}

// The chevrons lie on the guide's way.
void expectLineOnTheWay(const gd::Navigator& nav) {
    const auto& mesh = nav.lineMesh();
    ASSERT_FALSE(mesh.positions.empty());
    const auto& way = nav.guide()->way();
    for (size_t v = 0; v < mesh.positions.size(); v += 8) {
        float nearest = 1e9f;
        for (const auto& p : way) nearest = std::min(nearest, flatDistance(p.position, mesh.positions[v]));
        ASSERT_LT(nearest, 2.0f) << "chevron " << v / 8;
    }
}

// Moves a trigger volume onto the vehicle, as driving into it would, and runs a second.
void enterVolume(World& world, GameObject& volume, const GameObject& vehicle) {
    volume.transform().setPosition(vehicle.transform().position());
    world.runFrames(50);
}

TEST(GuidanceScene, RouteLevelGuidesToThePickUpThenTheDropOffAndMarksBothStops) {
    auto world = playWorld();
    world->prefs().setInt("truck", 1);
    world->prefs().setInt(game::saved_state::kLevels, 3);
    ASSERT_TRUE(world->loadSceneNow("truckgame 1"));
    world->runFrames(5);
    const Hud hud{*world};
    gd::Navigator& nav = navigator(*world);
    ASSERT_NE(nav.guide(), nullptr);
    const auto plan = game::route_map::RouteNetwork().plan(3);

    EXPECT_EQ(hud.objective(), "Level 3: Pick up the luggage");
    EXPECT_LT(flatDistance(nav.guide()->way().back().position, plan.pickUp.position), 1.0f);
    EXPECT_NEAR(hud.metres(), nav.guide()->remaining(), 1.0f);
    EXPECT_LE(hud.metres(), game::route_map::levelRoutes()[2].pickUp + 5);
    expectLineOnTheWay(nav);

    // The chevrons are laid once while the bus stands, and afresh, from ahead of it, once it
    // has gone on.
    GameObject* bus = world->findWithTag("bus");
    ASSERT_NE(bus, nullptr);
    const uint64_t laid = nav.lineMesh().revision;
    world->runFrames(30);
    EXPECT_EQ(nav.lineMesh().revision, laid);
    bus->getComponent<Rigidbody>()->setKinematic(true);
    const auto onward = game::map::alongRoute(nav.guide()->way(), 40);
    bus->transform().setPosition(onward.position + Vec3(0, 1, 0));
    world->runFrames(2);
    EXPECT_NE(nav.lineMesh().revision, laid);
    for (const Vec3& p : nav.lineMesh().positions)
        ASSERT_GT(glm::dot(p - onward.position, Vec3(onward.direction.x, 0, onward.direction.y)), 0) << "none behind the bus";
    bus->getComponent<Rigidbody>()->setKinematic(false);

    // Both stops carry the goal marker, lit.
    GameObject* pickUp = world->findWithTag("pickluggage");
    GameObject* dropOff = world->findWithTag("dropluggage");
    ASSERT_TRUE(pickUp && dropOff);
    for (GameObject* stop : {pickUp, dropOff})
        for (const char* part : {"Ring", "Flag", "Beacon", "Light"}) EXPECT_NE(stop->findChild(part), nullptr) << stop->name << " " << part;
    EXPECT_NE(pickUp->findChild("Light")->getComponent<Light>(), nullptr);

    enterVolume(*world, *pickUp, *bus);
    EXPECT_EQ(hud.objective(), "Level 3: Deliver to the drop-off");
    EXPECT_LT(flatDistance(nav.guide()->way().back().position, plan.dropOff.position), 1.0f);
    EXPECT_NEAR(hud.metres(), nav.guide()->remaining(), 1.0f);
    expectLineOnTheWay(nav);

    enterVolume(*world, *dropOff, *bus);
    EXPECT_EQ(hud.objective(), "Level 3: Luggage delivered");
    EXPECT_EQ(hud.distance(), "");
    EXPECT_TRUE(nav.lineMesh().positions.empty()) << "no line once the level is done";
}

TEST(GuidanceScene, CargoLevelGuidesToTheFinishUntilTheTruckReachesIt) {
    for (const char* scene : {"MainLevel", "MainLevelNight"}) {
        SCOPED_TRACE(scene);
        auto world = playWorld();
        world->prefs().setInt(game::saved_state::kLevelID, 1);
        world->prefs().setInt(game::saved_state::kTruckID, 0);
        ASSERT_TRUE(world->loadSceneNow(scene));
        world->runFrames(15); // past the follow camera's one reload
        const Hud hud{*world};
        gd::Navigator& nav = navigator(*world);
        ASSERT_NE(nav.guide(), nullptr);
        const auto finish = game::cargo_map::CargoNetwork().plan(1).finish;

        EXPECT_EQ(hud.objective(), "Level 2: Reach the finish");
        EXPECT_LT(flatDistance(nav.guide()->way().back().position, finish.position), 1.0f);
        EXPECT_NEAR(hud.metres(), nav.guide()->remaining(), 60.0f) << "tenths of a kilometre";
        expectLineOnTheWay(nav);

        GameObject* truck = world->findWithTag("Player");
        GameObject* zone = world->find("Level2/Finish");
        ASSERT_TRUE(truck && zone);
        for (const char* part : {"Gantry", "Ring", "Flag", "Beacon", "Light"}) EXPECT_NE(zone->findChild(part), nullptr) << part;
        enterVolume(*world, *zone, *truck);
        EXPECT_EQ(hud.objective(), "Level 2: Finished");
        EXPECT_EQ(hud.distance(), "");
        EXPECT_TRUE(nav.lineMesh().positions.empty());
    }
}

TEST(GuidanceScene, ARouteSceneWithoutALevelShowsNoObjective) {
    auto world = playWorld(); // "Levels" never set: no level is built
    ASSERT_TRUE(world->loadSceneNow("truckgame 1"));
    world->runFrames(gd::Navigator::kSetUpFrames + 10);
    EXPECT_EQ(navigator(*world).guide(), nullptr);
    const Hud hud{*world};
    EXPECT_EQ(hud.objective(), "");
    EXPECT_EQ(hud.distance(), "");
    EXPECT_TRUE(navigator(*world).lineMesh().positions.empty());
}

// The minimap's objective mark where the UI drew it this frame: the middle of the vertices
// in the mark's colour, in screen pixels.
std::optional<Vec2> drawnMark(World& world, const gd::Minimap& map) {
    const Vec4 colour{map.objectiveColor.r, map.objectiveColor.g, map.objectiveColor.b, map.objectiveColor.a};
    Vec2 low{1e9f, 1e9f}, high{-1e9f, -1e9f};
    bool any = false;
    for (const UiVertex& v : world.system<UiSystem>()->drawList().vertices())
        if (glm::length(v.color - colour) < 1e-4f) {
            low = glm::min(low, v.position);
            high = glm::max(high, v.position);
            any = true;
        }
    if (!any) return std::nullopt;
    return (low + high) / 2.0f;
}

TEST(GuidanceScene, TheMinimapTurnsWithTheBusAndMarksTheObjectiveWhereItLies) {
    auto world = playWorld();
    world->prefs().setInt("truck", 1);
    world->prefs().setInt(game::saved_state::kLevels, 1);
    ASSERT_TRUE(world->loadSceneNow("truckgame 1"));
    world->runFrames(5);
    GameObject* bus = world->findWithTag("bus");
    ASSERT_NE(bus, nullptr);
    bus->getComponent<Rigidbody>()->setKinematic(true); // held where the test puts it
    auto* map = world->find("Guidance/Hud/MapBox/Minimap")->getComponent<gd::Minimap>();
    ASSERT_NE(map, nullptr);
    const ScreenRect rect = world->system<UiSystem>()->layoutOf(map->gameObject())->rect;
    const float pixelsPerMetre = rect.width / map->metresAcross;
    const Vec3 pickUp = game::route_map::RouteNetwork().plan(1).pickUp.position;

    // The bus 120 m from the pick-up, its heading set so the pick-up lies ahead, to its left,
    // behind it; and 400 m away facing it, beyond the map's reach: held at the top edge.
    struct Case {
        const char* name;
        float distance;
        float turn;  // degrees the bus is turned right of facing the pick-up
        Vec2 offset; // where the mark is expected, from the map's middle, in metres
    };
    const float edge = rect.width / 2 * 0.9f / pixelsPerMetre; // the mark stays a little inside
    const Case cases[] = {
        {"ahead", 120, 0, {0, 120}},
        {"to the left", 120, 90, {-120, 0}},
        {"behind", 120, 180, {0, -120}},
        {"far ahead, at the edge", 400, 0, {0, edge}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec3 from = pickUp + Vec3(c.distance * 0.6f, 0, c.distance * 0.8f); // north-east of it
        const float facing = glm::degrees(std::atan2(pickUp.x - from.x, pickUp.z - from.z));
        bus->transform().setPosition(from + Vec3(0, 2, 0));
        bus->transform().setEulerAngles({0, facing + c.turn, 0});
        world->runFrames(2);
        const auto mark = drawnMark(*world, *map);
        ASSERT_TRUE(mark.has_value()) << "the objective is marked";
        const Vec2 expected = rect.center() + c.offset * pixelsPerMetre;
        EXPECT_NEAR(mark->x, expected.x, 3.0f);
        EXPECT_NEAR(mark->y, expected.y, 3.0f);
    }
}

} // namespace
