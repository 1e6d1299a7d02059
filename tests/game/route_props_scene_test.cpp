// The props and hazards as the route play scene places them, with the real bus, physics and map.
#include "app/Game.h"
#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "game/route/GamePlay.h"
#include "game/route/RouteMapGeometry.h"
#include "game/route/props/GateOpener.h"
#include "game/route/props/LevelEndZone.h"
#include "game/route/props/RainSwitch.h"
#include "platform/car/CarController.h"
#include "support/GameWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

using namespace engine;
namespace rm = game::route_map;

namespace {

constexpr const char* kScene = "truckgame 1";

// Loads the route play scene for one level and drives its bus. Each instance has a world of its
// own, so a gate opened or a level ended in one test can't reach another. The world owns the bus;
// `bus_` is only a pointer into it and lasts as long as the loaded scene.
class PlayScene {
public:
    explicit PlayScene(int level, int truck = 1) : level_(level) {
        world_ = testsupport::routeGameWorld(truck, level);
        EXPECT_TRUE(world_->loadSceneNow(kScene));
        // The bus is looked up only after the scene has loaded and run a few frames, so what the
        // scene does in its first frames is done before a test touches anything.
        world_->runFrames(3);
        bus_ = world_->findWithTag("bus");
        way_ = rm::RouteNetwork().plan(level).route;
    }
    World& world() { return *world_; }
    GameObject& bus() { return *bus_; }
    game::GamePlay& play() { return *bus_->getComponent<game::GamePlay>(); }
    GameObject& props() { return *world_->find("Levels/L" + std::to_string(level_) + "/Props"); }
    // Levels count from 1 and the table from 0: level 1 reads entry 0.
    const rm::LevelProps& data() const { return rm::levelRoutes()[static_cast<size_t>(level_ - 1)].props; }
    rm::CurvePoint wayAt(float distance) const { return rm::alongRoute(way_, distance); }
    // How far along the way the bus stands (its nearest way point).
    float busAlong() const {
        // Height is left out, so a bus that bounces or sits above the road still measures the
        // same. The strict comparison keeps the earlier of two equally near points. The answer is
        // a way point's own distance, so it is no finer than the spacing of the points.
        const Vec3 at = bus_->transform().position();
        float best = 1e9f, along = 0;
        for (const auto& p : way_) {
            const float d = glm::length(Vec2(p.position.x - at.x, p.position.z - at.z));
            if (d < best) best = d, along = p.distance;
        }
        return along;
    }
    // Puts the bus at rest on the way, `distance` along it and `offset` to the right, turned
    // `turn` degrees from the way's direction.
    void placeBus(float distance, float offset = 0, float turn = 0) {
        // Moving the transform leaves the body's speed as it was, so both velocities are cleared
        // or the bus would carry its old motion to the new place. The two frames at the end let
        // the physics see the new pose and fire triggers the bus now stands in; the rain test
        // relies on this and checks straight after placing.
        const rm::CurvePoint p = wayAt(distance);
        bus_->transform().setPosition(p.position + game::map::rightOf(p.direction) * offset + Vec3{0, 0.05f, 0});
        bus_->transform().setRotation(angleAxis(rm::headingOf(p.direction) + turn, {0, 1, 0}));
        auto* body = bus_->getComponent<Rigidbody>();
        body->setVelocity({0, 0, 0});
        body->setAngularVelocity({0, 0, 0});
        world_->runFrames(2);
    }
    void accelerate(bool down) { world_->system<Input>()->injectKey(Key::UpArrow, down); }
    // Counts 60 frames to the second and drops a fraction of a frame: 2.5 s runs 150 frames.
    void run(float seconds) { world_->runFrames(static_cast<int>(seconds * 60)); }

private:
    int level_;
    std::unique_ptr<World> world_;
    GameObject* bus_ = nullptr;
    std::vector<rm::CurvePoint> way_;
};

template <class T>
std::vector<GameObject*> holding(GameObject& parent) {
    // Looks at the parent's children and not deeper, so a component further down inside a prop is
    // not counted.
    std::vector<GameObject*> out;
    for (GameObject* child : parent.children())
        if (child->getComponent<T>()) out.push_back(child);
    return out;
}

// The x/z footprint of a box collider holds `point`, widened by `margin`.
bool footprintHolds(const BoxCollider& box, Vec3 point, float margin) {
    // The point is taken into the box's own space, so a turned box is tested along its own sides.
    // Height is ignored: a box above or below the point still holds it.
    const Vec3 local = box.transform().inverseTransformPoint(point) - box.center;
    return std::abs(local.x) <= box.size.x / 2 + margin && std::abs(local.z) <= box.size.z / 2 + margin;
}

TEST(RoutePropsScene, EveryLevelMeetsItsGatesRainWaterAndAGullyBesideTheRoad) {
    PlayScene scene(1);
    std::set<std::string> gateClasses;
    const rm::RouteNetwork network;
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        // The scene plays level 1, yet the props of all twelve levels stand under "Levels", so one
        // load is enough to check them all.
        GameObject* props = scene.world().find("Levels")->findChild("L" + std::to_string(n) + "/Props");
        ASSERT_NE(props, nullptr);
        const rm::LevelRoute& route = rm::levelRoutes()[static_cast<size_t>(n - 1)];

        // Gates: each trigger's gates carry the "open" controller and solid parts that move.
        const auto openers = holding<game::GateOpener>(*props);
        EXPECT_EQ(openers.size(), route.props.gates.size());
        EXPECT_GE(openers.size(), 1u);
        for (GameObject* trigger : openers) {
            auto* opener = trigger->getComponent<game::GateOpener>();
            gateClasses.insert(opener->className());
            EXPECT_TRUE(trigger->getComponent<BoxCollider>()->isTrigger);
            for (const auto* gate : {&opener->firstGate, &opener->secondGate}) {
                // Only "opengate" has a second gate; for the other classes that field is not
                // checked.
                if (gate == &opener->secondGate && opener->className() != "opengate") continue;
                ASSERT_TRUE(*gate) << opener->className();
                ASSERT_NE((*gate)->getComponent<Animator>(), nullptr);
                // The parts the clip moves are solid.
                const auto& clip = (*gate)->getComponent<Animator>()->clips.at(0);
                // A track names its part by the path below the gate. The part needs a solid
                // collider of its own, or the visible leaf would swing without what blocks the
                // bus.
                for (const auto& track : clip.tracks) {
                    GameObject* part = (*gate)->findChild(track.path);
                    ASSERT_NE(part, nullptr) << track.path;
                    auto* solid = part->getComponent<BoxCollider>();
                    ASSERT_NE(solid, nullptr) << track.path;
                    EXPECT_FALSE(solid->isTrigger) << track.path;
                }
            }
        }
        EXPECT_EQ(holding<game::activraain>(*props).size(), 1u);
        // A negative `rainOff` means that the level has no place where the rain stops, so no
        // switch for it is expected.
        EXPECT_EQ(holding<game::falserain>(*props).size(), route.props.rainOff >= 0 ? 1u : 0u);

        // Water and gully: one each, beside the road, never on any road of the map.
        const auto water = holding<game::watertrigger>(*props);
        const auto gullies = holding<game::DeathController>(*props);
        ASSERT_EQ(water.size(), 1u);
        ASSERT_EQ(gullies.size(), 1u);
        EXPECT_GT(route.props.loss, route.pickUp) << "the luggage is on the roof by then";
        for (GameObject* zone : {water[0], gullies[0]}) {
            const auto& box = *zone->getComponent<BoxCollider>();
            EXPECT_TRUE(box.isTrigger);
            // Road samples are points, so the box is widened by half the road's width and one
            // more; a sample inside the widened box means that the zone reaches the road or its
            // edge.
            for (const auto& road : network.roads())
                for (const auto& p : road.samples())
                    if (footprintHolds(box, p.position, rm::kRoadWidth / 2 + 1)) {
                        ADD_FAILURE() << zone->name << " lies on road " << road.data().name << " at " << p.distance << " m";
                        // Leaves both road loops at once, so a zone lying along a road reports one
                        // failure and not one for each sample.
                        goto nextZone;
                    }
        nextZone:;
        }
    }
    // The set gathers class names over all levels, so a class used many times counts once and a
    // class placed nowhere leaves it short of 18.
    EXPECT_EQ(gateClasses.size(), 18u) << "every member of the family stands somewhere";
}

// The closed half must come first: the trigger opens the gate for good, so the same scene could
// not show it blocking afterwards.
TEST(RoutePropsScene, AClosedGateBlocksTheBusAndItsTriggerOpensItForGood) {
    PlayScene scene(1);
    const rm::GatePlace& gate = scene.data().gates.at(0);
    GameObject* trigger = holding<game::GateOpener>(scene.props()).at(0);
    GameObject& gateObject = *trigger->getComponent<game::GateOpener>()->firstGate;
    GameObject& leaf = *gateObject.findChild("LeafL");
    // Kept before anything moves, because the swing is measured later as the turn away from this
    // pose.
    const Quat closed = leaf.transform().rotation();
    // Between the trigger and the gate: full throttle, and the gate holds the bus back.
    scene.placeBus(gate.at - rm::PropMeasures::gateTriggerAhead / 2 + 7.2f);
    scene.accelerate(true);
    scene.run(6);
    // The measured point is the bus's own position, not its front, so it has to stay well short of
    // the gate.
    EXPECT_LT(scene.busAlong(), gate.at - 5.5f) << "the front stops at the closed gate";
    EXPECT_FALSE(gateObject.getComponent<Animator>()->GetBool("open"));

    // Back before the trigger: driving through it opens the gate, which swings and lets the bus by.
    scene.accelerate(false);
    // Far enough back that the trigger lies ahead, so the bus enters it by driving and not by
    // being placed in it.
    scene.placeBus(gate.at - 70);
    scene.accelerate(true);
    const float before = scene.busAlong();
    scene.run(14); // a bus gathers speed slowly
    EXPECT_TRUE(gateObject.getComponent<Animator>()->GetBool("open"));
    EXPECT_GT(scene.busAlong(), gate.at + 10) << "from " << before;
    // Undoing the closed rotation first leaves only the turn since then, whatever way the gate
    // faces on the map.
    const float swung = glm::degrees(glm::angle(glm::inverse(closed) * leaf.transform().rotation()));
    EXPECT_NEAR(swung, 100, 1) << "the leaf and its collider swung open";

    // It stays open.
    scene.accelerate(false);
    scene.run(10);
    EXPECT_NEAR(glm::degrees(glm::angle(glm::inverse(closed) * leaf.transform().rotation())), 100, 1);
}

TEST(RoutePropsScene, DrivingIntoTheWaterShowsTheTimeOutPanelWhileTheCountdownRuns) {
    PlayScene scene(1);
    GameObject& timeUp = *scene.play().endgame;
    // Alongside the water, turned towards it.
    scene.placeBus(scene.data().water, 0, scene.data().waterSide * 90);
    scene.accelerate(true);
    scene.run(6);
    EXPECT_TRUE(timeUp.activeSelf());
    EXPECT_EQ(scene.world().time().timeScale(), 1);
    // Read once the panel is up. Two more seconds must take about 2 off it, which would fail if
    // the panel had stopped the game's time.
    const float timer = scene.play().timer;
    scene.accelerate(false);
    scene.run(2);
    EXPECT_NEAR(scene.play().timer, timer - 2, 0.1f) << "the countdown keeps falling";
}

TEST(RoutePropsScene, LuggageFallingIntoTheGullyEndsTheLevelButAnEmptyBusDrivesOn) {
    // Both passes drive the same line into the gully and differ only in the luggage. Each needs a
    // new scene, since the loaded pass ends with time stopped.
    for (bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "luggage on the roof" : "no luggage yet");
        PlayScene scene(1);
        if (loaded) {
            scene.placeBus(rm::levelRoutes()[0].pickUp); // the luggage goes on the roof
            scene.run(2.5f);
            // An assertion, because without luggage on the roof the rest of this pass would test
            // the empty bus again.
            ASSERT_TRUE(scene.play().picked);
        }
        scene.placeBus(scene.data().loss, 0, scene.data().lossSide * 90);
        scene.accelerate(true);
        scene.run(6);
        EXPECT_EQ(scene.play().endgame->activeSelf(), loaded);
        EXPECT_EQ(scene.world().time().timeScale(), loaded ? 0 : 1);
    }
}

TEST(RoutePropsScene, RainStartsAndStopsOnTheWayWithADarkerSkyAndAWetRoad) {
    PlayScene scene(1);
    GameObject& rain = *scene.world().find("Weather")->findChild("Rain");
    GameObject& sky = *scene.world().find("Weather")->findChild("RainSky");
    GameObject& sound = *scene.world().find("Weather")->findChild("RainSound");
    auto road = scene.world().find("RouteMap/greenroad_1")->getComponent<MeshRenderer>()->sharedMaterial();
    // The colour and the ambient level are copied here, while `road` and `environment` go on
    // showing the live values, so before and after can be compared.
    const Color dry = road->color();
    const auto skyBefore = scene.world().sky();
    Environment& environment = scene.world().system<RenderSystem>()->environment();
    const float ambientBefore = environment.ambient.r;

    scene.placeBus(scene.data().rainOn);
    for (GameObject* o : {&rain, &sky, &sound}) EXPECT_TRUE(o->activeSelf()) << o->name;
    EXPECT_NE(scene.world().sky(), skyBefore);
    // Wet means clearly darker: a dry red of 0.5 would have to fall below 0.4.
    EXPECT_LT(road->color().r, dry.r * 0.8f);
    EXPECT_LT(environment.ambient.r, ambientBefore);

    // Stopping the rain has to bring back the very sky, road colour and ambient light from before
    // it, not merely something brighter.
    scene.placeBus(scene.data().rainOff);
    for (GameObject* o : {&rain, &sky, &sound}) EXPECT_FALSE(o->activeSelf()) << o->name;
    EXPECT_EQ(scene.world().sky(), skyBefore);
    EXPECT_FLOAT_EQ(road->color().r, dry.r);
    EXPECT_FLOAT_EQ(environment.ambient.r, ambientBefore);
}

} // namespace
