/*
 * Checks the real route play scene and the road map behind it. The scene tests choose a truck and
 * a level, load the scene and run some frames so that GamePlay can set up the level, then look at
 * the buses, panels and input, or at how the bus rests. The map tests need no world: they compare
 * GamePlay's level table with the road network and check the shape of the roads and the spacing of
 * the stops. Start points are therefore held to account twice, once as geometry and once with the
 * bus standing on them.
 */
#include "app/Game.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Material.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "game/route/GamePlay.h"
#include "game/route/RouteMapGeometry.h"
#include "platform/car/CarController.h"
#include "support/GameWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace engine;
namespace rm = game::route_map;

namespace {

constexpr const char* kScene = "truckgame 1";

// Truck counts from 1 to 3 and level from 1 to 12. The tests load the play scene themselves
// afterwards, which lets them capture the log or choose the number of frames first.
std::unique_ptr<World> playWorld(int truck, int level) {
    auto world = testsupport::routeGameWorld(truck, level);
    return world;
}

// Brings an angle into the range from -180 up to but not including 180, so that headings a full
// turn apart compare as equal. fmod keeps the sign of its input, so a negative remainder needs
// another 360: -190 gives -10, then 350, then 170.
float wrap180(float degrees) {
    degrees = std::fmod(degrees + 180.0f, 360.0f);
    if (degrees < 0) degrees += 360.0f;
    return degrees - 180.0f;
}

// Positive when the nose points up. The clamp keeps a forward vector that rounding has made
// slightly too long from turning the arc sine into NaN.
float pitchOf(const Transform& t) { return glm::degrees(std::asin(std::clamp(t.forward().y, -1.0f, 1.0f))); }

const auto& levels() { return game::GamePlay::levelTable(); }

TEST(RoutePlayScene, LoadsWithoutLoaderProblemsAndHoldsEveryLevel) {
    auto world = playWorld(1, 1);
    // Starts after the world has been made, so the lines belong to loading the scene and its first
    // ten frames. A line that mentions a .json file counts as a loader problem.
    LogCapture log;
    ASSERT_TRUE(world->loadSceneNow(kScene));
    world->runFrames(10);
    for (const auto& line : log.lines())
        if (line.find(".json") != std::string::npos) ADD_FAILURE() << line;

    int buses = 0;
    for (const char* name : {"suv", "suv1", "suv2"}) {
        GameObject* bus = nullptr; // inactive ones too, so not by lookup
        for (GameObject* o : world->rootObjects())
            if (o->name == name) bus = o;
        ASSERT_NE(bus, nullptr) << name;
        EXPECT_EQ(bus->tag, "bus");
        auto* gameplay = bus->getComponent<game::GamePlay>();
        ASSERT_NE(gameplay, nullptr) << name;
        EXPECT_NE(bus->getComponent<Rigidbody>(), nullptr);
        ASSERT_NE(bus->getComponent<platform::CarController>(), nullptr);
        std::vector<WheelCollider*> wheels;
        // Two of the three buses are inactive, so the search has to include inactive objects to
        // count their wheels.
        bus->getComponentsInChildren(wheels, true);
        EXPECT_EQ(wheels.size(), 4u) << name;
        ASSERT_EQ(gameplay->Skyboxes.size(), 10u);
        for (const auto& sky : gameplay->Skyboxes) EXPECT_NE(sky, nullptr);
        // Adds 1 for an active bus and 0 for the others, so the sum is the number of active buses.
        buses += bus->activeSelf();
    }
    EXPECT_EQ(buses, 1) << "the chosen bus only";

    // Every level root: one luggage stop and one drop-off, static trigger boxes, and the luggage.
    for (int n = 1; n <= 12; ++n) {
        GameObject* root = world->find("Levels")->findChild("L" + std::to_string(n));
        ASSERT_NE(root, nullptr);
        int pickUps = 0, dropOffs = 0, luggage = 0;
        for (GameObject* child : root->children()) {
            auto* box = child->getComponent<BoxCollider>();
            // A box without an attached rigid body stays where the level put it. A stop with the
            // right tag but the wrong kind of box is not counted and makes the totals below fail.
            const bool trigger = box && box->isTrigger && !box->attachedRigidbody();
            pickUps += child->tag == "pickluggage" && trigger;
            dropOffs += child->tag == "dropluggage" && trigger;
            luggage += child->tag == "luggage";
        }
        EXPECT_EQ(pickUps, 1) << "L" << n;
        EXPECT_EQ(dropOffs, 1) << "L" << n;
        EXPECT_EQ(luggage, 1) << "L" << n;
        EXPECT_EQ(root->activeSelf(), n == 1);
    }
}

// The scene holds three buses and only the chosen one is active. Its panel buttons, the steering
// switch and Escape must act on that bus, whichever it is.
TEST(RoutePlayScene, PanelButtonsSteeringSwitchAndEscapeActOnTheChosenBus) {
    const char* const buses[] = {"suv", "suv1", "suv2"};
    for (int truck = 1; truck <= 3; ++truck) {
        SCOPED_TRACE(buses[truck - 1]);
        auto world = playWorld(truck, 1);
        ASSERT_TRUE(world->loadSceneNow(kScene));
        world->runFrames(5);
        auto* ui = world->system<UiSystem>();
        auto* input = world->system<Input>();
        // Press and release go in on separate frames so that the interface sees a complete click,
        // and the extra frame lets its effect arrive. The assertion inside leaves only this
        // lambda; the test itself goes on.
        auto click = [&](const std::string& path) {
            GameObject* button = world->find(path);
            ASSERT_NE(button, nullptr) << path;
            const Vec2 at = ui->screenCenter(*button);
            input->injectTouch(1, TouchPhase::Began, at);
            world->runFrames(1);
            input->injectTouch(1, TouchPhase::Ended, at);
            world->runFrames(2);
        };
        // The key is let go again so that the next call counts as a new press. This matters
        // because the test uses Escape twice, first to pause and then to resume.
        auto escape = [&] {
            input->injectKey(Key::Escape, true);
            world->runFrames(1);
            input->injectKey(Key::Escape, false);
            world->runFrames(1);
        };
        GameObject* bus = world->findWithTag("bus");
        ASSERT_NE(bus, nullptr);
        EXPECT_EQ(bus->name, buses[truck - 1]);

        // No button of the scene may be bound to a component of a bus that is not driving.
        for (auto& object : world->objects())
            if (auto* button = object->getComponent<Button>(); button && object->activeInHierarchy())
                for (const Binding& binding : button->onClick) {
                    ASSERT_TRUE(binding.target) << object->path();
                    EXPECT_TRUE(binding.target->gameObject().activeInHierarchy())
                        << object->path() << " -> " << binding.target->gameObject().path() << "." << binding.op;
                }

        click("Canvas/PauseButton");
        EXPECT_EQ(world->time().timeScale(), 0);
        // Lookup by path finds active objects only, so finding the panel or not tells whether it
        // is shown.
        EXPECT_TRUE(world->find("Canvas/PausePanel"));
        click("Canvas/PausePanel/Box/Resume");
        EXPECT_EQ(world->time().timeScale(), 1);
        EXPECT_FALSE(world->find("Canvas/PausePanel"));

        escape();
        EXPECT_EQ(world->time().timeScale(), 0) << "Escape pauses";
        EXPECT_TRUE(world->find("Canvas/PausePanel"));
        escape();
        EXPECT_EQ(world->time().timeScale(), 1) << "Escape closes the pause panel";
        EXPECT_FALSE(world->find("Canvas/PausePanel"));

        // The steering switch changes the chosen bus's mode, and no other bus's.
        auto* car = bus->getComponent<platform::CarController>();
        // Checked before the click, so that the change afterwards is known to come from the
        // steering switch.
        EXPECT_FALSE(car->steeringWheelMode());
        click("Canvas/Steer");
        EXPECT_TRUE(car->steeringWheelMode());
        for (GameObject* other : world->rootObjects()) {
            if (other != bus && other->tag == "bus") {
                EXPECT_FALSE(other->getComponent<platform::CarController>()->steeringWheelMode()) << other->name;
            }
        }
        EXPECT_TRUE(world->find("Canvas/Controls/WheelControls"));
        EXPECT_FALSE(world->find("Canvas/Controls/ButtonControls"));
    }
}

// After a win the level-complete panel is on top, and Escape or Next leads back to the level menu.
TEST(RoutePlayScene, EscapeOnTheLevelCompletePanelGoesOnToTheLevelMenu) {
    auto world = playWorld(2, 1);
    ASSERT_TRUE(world->loadSceneNow(kScene));
    world->runFrames(3);
    GameObject* complete = nullptr;
    // The panel is still inactive, and lookup by path would miss it, so the whole object list is
    // searched.
    for (auto& o : world->objects())
        if (o->path() == "Canvas/LevelComplete") complete = o.get();
    ASSERT_NE(complete, nullptr);
    // Shown directly instead of through a delivery: the test is about what Escape does while this
    // panel is open.
    complete->setActive(true);
    auto* input = world->system<Input>();
    input->injectKey(Key::Escape, true);
    world->runFrames(2);
    EXPECT_EQ(world->activeSceneName(), "Level Selection");
}

TEST(RouteMap, StartPointsLieOnTheRoadsFacingAlongTheirWay) {
    const rm::RouteNetwork network;
    for (int n = 1; n <= 12; ++n) {
        const auto& row = levels()[static_cast<size_t>(n - 1)];
        // The nearest centreline point of any road.
        float nearest = 1e9f;
        rm::CurvePoint best;
        for (const auto& road : network.roads())
            for (float s = 0; s <= road.length(); s += 0.05f) {
                const rm::CurvePoint p = road.at(s);
                // Distance on the ground plane only; the height is compared on its own below. With
                // a sample every 0.05 m, a start point exactly on the centreline is at most 0.025
                // m from a sample, inside the 0.05 m allowed.
                const float d = glm::length(Vec2(p.position.x - row.position.x, p.position.z - row.position.z));
                if (d < nearest) {
                    nearest = d;
                    best = p;
                }
            }
        EXPECT_LT(nearest, 0.05f) << "level " << n;
        EXPECT_NEAR(best.position.y, row.position.y, 0.005f) << "level " << n;

        // The level's way starts there, in the direction the bus faces.
        const rm::LevelPlan plan = network.plan(n);
        const rm::CurvePoint& first = plan.route.front();
        EXPECT_LT(glm::length(Vec2(first.position.x - row.position.x, first.position.z - row.position.z)), 0.05f) << "level " << n;
        // The difference is wrapped because the table holds angles beyond a full turn, such as
        // 378.291 for level 4, which is the same heading as 18.291.
        EXPECT_NEAR(wrap180(rm::headingOf(first.direction) - row.eulerAngles.y), 0, 0.3f) << "level " << n;
    }
}

// Checks that the roads stay gentle enough, that the points of a way follow each other closely,
// and that the stops come in order.
TEST(RouteMap, LevelWaysAreUnbrokenWithBothStopsAheadOnThem) {
    const rm::RouteNetwork network;
    for (const auto& road : network.roads()) {
        EXPECT_LT(road.maxGrade(), 0.06f) << road.data().name;
        EXPECT_GT(road.minRadius(), 30) << road.data().name;
    }
    for (int n = 1; n <= 12; ++n) {
        const rm::LevelPlan plan = network.plan(n);
        for (size_t i = 1; i < plan.route.size(); ++i) {
            const Vec3 step = plan.route[i].position - plan.route[i - 1].position;
            // A larger step would mean that two roads on the way do not meet where one hands over
            // to the other.
            ASSERT_LT(glm::length(step), 1.5f) << "level " << n << " jumps at " << plan.route[i].distance << " m";
        }
        const auto& data = rm::levelRoutes()[static_cast<size_t>(n - 1)];
        // Distances along the way in metres: over 50 to the pick-up, over 100 more to the
        // drop-off, and over 25 of road after it.
        EXPECT_GT(data.pickUp, 50) << "level " << n;
        EXPECT_GT(data.dropOff, data.pickUp + 100) << "level " << n;
        EXPECT_LT(data.dropOff, plan.route.back().distance - 25) << "level " << n << ": the way must run on past the drop-off";
    }
}

// Through the real set-up: the level's GamePlay puts the chosen bus on the start point; it must
// stand there on its springs, neither sinking nor jumping, facing along the road.
TEST(RoutePlayScene, EachBusStandsOnItsStartPoint) {
    for (int n = 1; n <= 12; ++n) {
        // Goes through the trucks in turn, so levels 1, 2, 3 and 4 get trucks 1, 2, 3 and 1, and
        // each bus is tried on four start points.
        const int truck = (n - 1) % 3 + 1;
        auto world = playWorld(truck, n);
        ASSERT_TRUE(world->loadSceneNow(kScene));
        // Lets the set-up move the bus to its start point before heights are recorded. Otherwise
        // the jump from the scene's placement would count as movement.
        world->runFrames(2);
        GameObject* bus = world->findWithTag("bus");
        ASSERT_NE(bus, nullptr);
        auto* body = bus->getComponent<Rigidbody>();
        const auto& row = levels()[static_cast<size_t>(n - 1)];
        // Tracks the extremes over 120 frames, because a bus that drops or pops and then settles
        // would look right at the end.
        float lowest = 1e9f, highest = -1e9f;
        for (int frame = 0; frame < 120; ++frame) {
            world->runFrames(1);
            lowest = std::min(lowest, bus->transform().position().y);
            highest = std::max(highest, bus->transform().position().y);
        }
        const Vec3 at = bus->transform().position();
        SCOPED_TRACE("level " + std::to_string(n) + ", truck " + std::to_string(truck));
        EXPECT_LT(glm::length(Vec2(at.x - row.position.x, at.z - row.position.z)), 0.05f);
        EXPECT_NEAR(at.y, row.position.y, 0.03f);
        EXPECT_GT(lowest, row.position.y - 0.05f) << "no drop";
        EXPECT_LT(highest, row.position.y + 0.05f) << "no pop";
        EXPECT_LT(glm::length(body->velocity()), 0.05f);
        // The wrap is needed because the same heading can be stored as -120.5 and read back as
        // 239.5, a difference of 360.
        EXPECT_NEAR(wrap180(bus->transform().eulerAngles().y - row.eulerAngles.y), 0, 0.5f);
        // A negative x angle in the table means nose up, hence the sign: level 10 has -1.168, so
        // the bus should point 1.168 degrees upwards.
        EXPECT_NEAR(pitchOf(bus->transform()), -row.eulerAngles.x, 0.4f) << "level with the road, or up its grade";
    }
}

} // namespace
