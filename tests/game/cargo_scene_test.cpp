// The cargo play scenes as a player gets them: "MainLevel" by day and "MainLevelNight", loaded
// from the real content with the real engine systems (headless), the follow camera's one reload
// included.
#include "app/Game.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Light.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/cameras/CameraMove.h"
#include "game/cameras/SmoothFollow.h"
#include "game/cargo/AwardTrigger.h"
#include "game/cargo/CargoMapBuilder.h"
#include "game/cargo/CargoMapData.h"
#include "game/cargo/FinishTrigger.h"
#include "game/cargo/Item.h"
#include "game/cargo/ItemManager.h"
#include "game/cargo/ItemTrigger.h"
#include "game/menus/LevelLoader.h"
#include "game/menus/saved_state.h"
#include "game/route/Pause.h"
#include "game/vehicle/CameraSwitch.h"
#include "game/vehicle/ColorLoader.h"
#include "game/vehicle/InputSystem.h"
#include "game/vehicle/SteeringWheel.h"
#include "game/vehicle/Trailer.h"
#include "game/vehicle/TruckController.h"
#include "game/vehicle/VehicleController2017.h"
#include "game/vehicle/VehicleHorn.h"
#include "game/vehicle/VehicleSpawner.h"
#include "support/GameWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace engine;
namespace cm = game::cargo_map;

namespace {

// The two scenes share every helper and most of the tests run by day only; the wiring test loads
// both, so a change to either scene's content shows up there.
constexpr const char* kDay = "MainLevel";
constexpr const char* kNight = "MainLevelNight";

// Writes the chosen level and truck to the preferences but loads no scene. A test can therefore
// add preferences of its own, such as the control scheme or upgrade levels, before it calls
// enter().
std::unique_ptr<World> cargoWorld(int level, int truck) {
    auto world = testsupport::headlessGameWorld();
    world->prefs().setInt(game::saved_state::kLevelID, level);
    world->prefs().setInt(game::saved_state::kTruckID, truck);
    return world;
}

// Warnings and errors logged while it lives.
class Problems {
public:
    // Installing the sink hands back the one it replaces, which the destructor puts back, so
    // nested or later users of the log are not disturbed. The lambda holds `this`, so the object
    // has to stay where it was built for as long as the sink is in place.
    Problems() : previous_(Log::setSink([this](LogLevel level, const std::string& line) {
                     if (level >= LogLevel::Warning) lines_.push_back(line);
                 })) {}
    ~Problems() { Log::setSink(previous_); }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    // Has to stay declared before previous_: members are built in this order, and the initialiser
    // of previous_ installs the sink that pushes into this vector.
    std::vector<std::string> lines_;
    Log::Sink previous_;
};

// Loads a play scene and runs past the follow camera's one reload, into the scene as played.
void enter(World& world, const char* scene) {
    // The ASSERT macros return from the function they stand in, which is why this helper returns
    // void and hands nothing back.
    ASSERT_TRUE(world.loadSceneNow(scene));
    // Taken after the first load, so only a further load changes it. The loop below runs single
    // frames and stops in the one that reloads, giving up after ten.
    const uint64_t loads = world.sceneLoadCount();
    for (int frame = 0; frame < 10 && world.sceneLoadCount() == loads; ++frame) world.runFrames(1);
    // Exactly one more load is accepted: no reload within the ten frames fails here, and so does a
    // second one in the same frame.
    ASSERT_EQ(world.sceneLoadCount(), loads + 1) << "the follow camera reloads the scene once";
    world.runFrames(3);
}

// Returns a reference, so there is no null for callers to test; a scene without this root throws,
// which gtest reports as a failure of the running test.
GameObject& sceneRoot(World& world) {
    for (GameObject* root : world.rootObjects())
        if (root->name == "CargoLevel") return *root;
    throw std::runtime_error("no CargoLevel");
}

// Levels count from 0 in the preferences and from 1 in the object names, so level 0 is looked up
// as "Level1" and level 4 as "Level5".
GameObject* levelRoot(World& world, size_t level) {
    // The chosen one has been made a root of the scene; the rest wait under Levels.
    const std::string name = "Level" + std::to_string(level + 1);
    // Roots are searched first because the active level is no longer found under Levels; the path
    // below CargoLevel is tried only when no root has the name.
    for (GameObject* root : world.rootObjects())
        if (root->name == name) return root;
    return sceneRoot(world).findChild("Levels/" + name);
}

// Takes the offset from the truck's origin and undoes the truck's rotation, giving x sideways, y
// up and z forward whatever its heading. For a truck at (10, 0, 0) facing along +x, the world
// point (6, 0, 0) has the offset (-4, 0, 0) and comes out as z = -4, four metres behind.
Vec3 onTruck(const GameObject& truck, Vec3 world) {
    return glm::inverse(truck.transform().rotation()) * (world - truck.transform().position());
}

// Cargo that still lies on the bed: between the rails, above the bed, behind the cab.
int cargoOnBed(const GameObject& truck, const std::vector<GameObject*>& cargo) {
    int count = 0;
    for (const GameObject* item : cargo) {
        const Vec3 at = onTruck(truck, item->transform().position());
        // The comparison adds 1 or 0. It looks at a piece's origin and not its edges: one at (0.5,
        // 2, -1) counts, and the same piece slid to x = 1.4 does not. Being in truck space, the
        // limits hold on slopes and in turns too.
        count += std::abs(at.x) < 1.3f && at.y > 1.2f && at.y < 3.8f && at.z > -4.6f && at.z < 2.2f;
    }
    return count;
}

TEST(CargoPlayScene, DayAndNightLoadCleanWithEveryReferenceWired) {
    for (const char* scene : {kDay, kNight}) {
        SCOPED_TRACE(scene);
        // Building a std::string makes this a comparison of the text; two char pointers would be
        // compared by address.
        const bool night = std::string(scene) == kNight;
        auto world = cargoWorld(0, 0);
        // Set up before the load, so that warnings from the first load, the reload and the frames
        // after it are all collected.
        Problems problems;
        enter(*world, scene);
        world->runFrames(30);
        // ADD_FAILURE does not stop the test, so each collected line is reported and the wiring
        // checks below still run.
        for (const auto& line : problems.lines()) ADD_FAILURE() << line;

        GameObject* truck = world->findWithTag("Player");
        ASSERT_NE(truck, nullptr);
        auto* controller = truck->getComponent<game::VehicleController2017>();
        auto* input = world->findObjectOfType<game::InputSystem>();
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(input->controller.get(), controller) << "InputSystem found the truck";
        EXPECT_NE(input->hornComponent.get(), nullptr);
        EXPECT_NE(input->steeringWheel.get(), nullptr);
        EXPECT_NE(input->arrowKeys.get(), nullptr);
        EXPECT_NE(input->sWheel.get(), nullptr);

        auto* run = world->findObjectOfType<game::ItemManager>();
        // One manager and no more: a second would keep its own score and fuel. The size check also
        // comes before `run` is first dereferenced, so a scene without a manager stops here.
        ASSERT_EQ(world->findObjectsOfType<game::ItemManager>().size(), 1u);
        GameObject& root = sceneRoot(*world);
        // Compared with the object at this path rather than with null, so a reference wired to the
        // wrong panel fails as well.
        EXPECT_EQ(run->finishMenu.get(), root.findChild("Canvas/OutOfFuelPanel"));
        for (const auto* text : {run->ScoreText.get(), run->FinishMenuText.get(), run->FuelText.get(), run->timerText.get(),
                                 run->bestTime.get(), run->currentTime.get()})
            EXPECT_NE(text, nullptr);
        ASSERT_NE(run->FuelSlider.get(), nullptr);
        // The gauge has to span the same 0 to 100 as a full tank, or its fill would not match the
        // fuel.
        EXPECT_EQ(run->FuelSlider->maxValue, 100);
        EXPECT_NE(run->Alarm.get(), nullptr);

        auto* pause = world->findObjectOfType<game::Pause>();
        ASSERT_NE(pause, nullptr);
        EXPECT_EQ(pause->PauseMenu.get(), root.findChild("Canvas/PausePanel"));
        EXPECT_NE(pause->ScoreText.get(), nullptr);
        // Level 0 was chosen above, so its root is active and stands at the top of the scene,
        // where levelRoot() looks first.
        auto* finish = levelRoot(*world, 0)->getComponentInChildren<game::FinishTrigger>();
        ASSERT_NE(finish, nullptr);
        EXPECT_EQ(finish->FinishMenu.get(), root.findChild("Canvas/FinishPanel"));
        for (const char* panel : {"Canvas/PausePanel", "Canvas/OutOfFuelPanel", "Canvas/FinishPanel"})
            EXPECT_FALSE(root.findChild(panel)->activeSelf()) << panel;

        // The follow camera is the main camera; the orbit rig is the switch's second.
        auto* cameras = world->findObjectOfType<game::CameraSwitch>();
        ASSERT_NE(cameras, nullptr);
        // Stops the test unless there are two entries, because both are indexed right below.
        ASSERT_EQ(cameras->cameras.size(), 2u);
        EXPECT_EQ(cameras->cameras[0].get(), world->find("Main Camera"));
        EXPECT_EQ(cameras->cameras[1].get(), root.findChild("Camera-4-Orbit"));
        EXPECT_NE(root.findChild("Camera-4-Orbit")->getComponent<game::CameraMove>(), nullptr);
        auto* follow = world->find("Main Camera")->getComponent<game::SmoothFollow>();
        ASSERT_NE(follow, nullptr);
        EXPECT_EQ(follow->target.get(), truck);

        // By night the head lamps burn and street lamps light the way; by day neither.
        std::vector<Light*> lamps;
        levelRoot(*world, 0)->getComponentsInChildren(lamps);
        std::vector<Light*> truckLights;
        // The lamps have to be found by day as well, when they are off, since two are expected in
        // both scenes; hence the extra `true`, which the search for the level's lights does
        // without.
        truck->getComponentsInChildren(truckLights, true);
        int headLamps = 0;
        // Searching backwards from position 0 can match only at the very start, so the rfind is a
        // prefix test: names that add a suffix to kHeadLampName count, and other lights on the
        // truck are passed over.
        for (Light* light : truckLights)
            if (light->gameObject().name.rfind(game::CargoMapBuilder::kHeadLampName, 0) == 0) {
                ++headLamps;
                EXPECT_EQ(light->isActiveAndEnabled(), night);
            }
        EXPECT_EQ(headLamps, 2);
        // The level root of the day scene still holds one light, so the day case asks for exactly
        // one and the night case for more than ten.
        if (night) EXPECT_GT(lamps.size(), 10u);
        else EXPECT_EQ(lamps.size(), 1u) << "only the finish marker's light";
    }
}

TEST(CargoPlayScene, LevelIdActivatesExactlyItsRootWithItsTriggers) {
    // The first level, one from the middle and the last. The last is taken from the table's size,
    // so it follows when levels are added.
    for (size_t level : {size_t(0), size_t(4), cm::cargoLevels().size() - 1}) {
        SCOPED_TRACE("LevelID " + std::to_string(level));
        auto world = cargoWorld(static_cast<int>(level), 0);
        enter(*world, kDay);
        auto* loader = world->findObjectOfType<game::LevelLoader>();
        ASSERT_NE(loader, nullptr);
        ASSERT_EQ(loader->Levels.size(), cm::cargoLevels().size());
        // Walks through all levels, not just the chosen one: being active and having no parent
        // must both be true for the chosen root and both false for the others.
        for (size_t other = 0; other < loader->Levels.size(); ++other) {
            GameObject* root = levelRoot(*world, other);
            ASSERT_NE(root, nullptr);
            EXPECT_EQ(root->activeSelf(), other == level) << "level root " << other;
            EXPECT_EQ(root->parent() == nullptr, other == level) << "level root " << other;
        }
        GameObject& root = *levelRoot(*world, level);
        const cm::CargoLevel& data = cm::cargoLevels()[level];
        std::vector<game::ItemTrigger*> stations;
        root.getComponentsInChildren(stations);
        std::vector<game::AwardTrigger*> pickups;
        root.getComponentsInChildren(pickups);
        std::vector<game::FinishTrigger*> finishes;
        root.getComponentsInChildren(finishes);
        EXPECT_EQ(stations.size(), data.stations.size());
        // Coins and fuel cans are the same component and differ only in itemType, so the total is
        // checked first and the fuel cans are then counted out of it.
        EXPECT_EQ(pickups.size(), data.coins.size() + data.fuel.size());
        const auto fuelCans = std::count_if(pickups.begin(), pickups.end(),
                                            [](auto* p) { return p->itemType == game::AwardItem::FualAward; });
        EXPECT_EQ(static_cast<size_t>(fuelCans), data.fuel.size());
        ASSERT_EQ(finishes.size(), 1u);
        EXPECT_EQ(finishes[0]->AwardedScore, data.award);
        // Every one a static trigger box the truck can drive into.
        std::vector<Component*> zones(stations.begin(), stations.end());
        // Stations, pickups and the finish go into one list by their common base class, so the
        // same box checks cover all three kinds.
        zones.insert(zones.end(), pickups.begin(), pickups.end());
        zones.push_back(finishes[0]);
        for (Component* zone : zones) {
            auto* box = zone->getComponent<BoxCollider>();
            ASSERT_NE(box, nullptr) << zone->gameObject().name;
            EXPECT_TRUE(box->isTrigger);
            // A collider with no rigidbody behind it is static: the zone stays where the map put
            // it, and the truck's own body is what sets off the trigger.
            EXPECT_EQ(box->attachedRigidbody(), nullptr);
            EXPECT_GE(box->size.y, 2.4f) << "tall enough for the truck's body";
        }
    }
}

TEST(CargoPlayScene, EachTruckRestsOnItsWheelsAtTheDepotWithItsCargoOnTheBed) {
    const cm::Depot depot = cm::depot();
    // Trucks 0 to 2 share the six-wheel controller checked below; truck 3 has another drive model
    // and a test of its own.
    for (int truckId = 0; truckId < 3; ++truckId) {
        SCOPED_TRACE("TruckID " + std::to_string(truckId));
        auto world = cargoWorld(0, truckId);
        enter(*world, kDay);
        // Three seconds at 60 frames each, time for the truck to sink onto its springs and for the
        // cargo to come to rest before anything is measured.
        world->runFrames(180);
        GameObject* truck = world->findWithTag("Player");
        ASSERT_NE(truck, nullptr);
        EXPECT_EQ(truck->getComponent<game::ColorLoader>()->CarID, std::to_string(truckId));
        const Vec3 at = truck->transform().position();
        // Distance over the ground only, from x and z. Height has its own, tighter limit on the
        // next line, so a truck sunk into the ground cannot hide behind the looser one.
        EXPECT_LT(glm::length(Vec2(at.x - depot.position.x, at.z - depot.position.z)), 0.3f);
        EXPECT_NEAR(at.y, depot.position.y, 0.1f);
        // The height of the truck's up vector is the cosine of its tilt, so 0.999 allows a lean of
        // about 2.6 degrees.
        EXPECT_GT(truck->transform().up().y, 0.999f);
        EXPECT_LT(glm::length(truck->getComponent<Rigidbody>()->velocity()), 0.05f);
        auto* controller = truck->getComponent<game::VehicleController2017>();
        ASSERT_EQ(controller->Wheel_Colliders.size(), 6u);
        for (const auto& wheel : controller->Wheel_Colliders) EXPECT_TRUE(wheel->isGrounded());

        // Its cargo: free bodies of their own, all still on the bed.
        const std::vector<GameObject*> cargo = world->findAllWithTag("Item");
        EXPECT_GE(cargo.size(), 8u);
        for (GameObject* item : cargo) {
            // A parented piece would be carried along with the truck whatever the physics did, and
            // the bed check would prove nothing. Without a parent and not kinematic, it stays on
            // by contact alone.
            EXPECT_EQ(item->parent(), nullptr) << item->name;
            ASSERT_NE(item->getComponent<game::Item>(), nullptr);
            EXPECT_FALSE(item->getComponent<Rigidbody>()->isKinematic);
        }
        EXPECT_EQ(cargoOnBed(*truck, cargo), static_cast<int>(cargo.size()));
    }
}

// Truck 3 is the four-wheeled truck with its trailer, on its own drive model and keyboard driver.
TEST(CargoPlayScene, TheTrailerTruckStandsHitchedAtTheDepot) {
    auto world = cargoWorld(2, 3);
    Problems problems;
    enter(*world, kDay);
    world->runFrames(180);
    for (const auto& line : problems.lines()) ADD_FAILURE() << line;
    GameObject* truck = world->findWithTag("Player");
    ASSERT_NE(truck, nullptr);
    ASSERT_NE(truck->getComponent<game::TruckController>(), nullptr);
    // The six-wheel controller must be absent altogether, so that two drive models never work on
    // one scene.
    EXPECT_EQ(world->findObjectOfType<game::VehicleController2017>(), nullptr);
    // The rig brings its own driver; Escape still reaches the scene's pause panel.
    auto& input = *world->system<Input>();
    // The key is held for one frame and let go in the next, so the game sees one press and one
    // release; a key left down could act again in later frames.
    input.injectKey(Key::Escape, true);
    world->runFrames(1);
    input.injectKey(Key::Escape, false);
    world->runFrames(1);
    EXPECT_EQ(world->time().timeScale(), 0) << "Escape pauses the trailer rig's run";
    for (const auto& line : problems.lines()) ADD_FAILURE() << line;
    world->time().setTimeScale(1);
    const cm::Depot depot = cm::depot();
    const Vec3 at = truck->transform().position();
    EXPECT_LT(glm::length(Vec2(at.x - depot.position.x, at.z - depot.position.z)), 0.5f);
    EXPECT_GT(truck->transform().up().y, 0.999f);
    EXPECT_LT(glm::length(truck->getComponent<Rigidbody>()->velocity()), 0.05f);
    auto* trailer = world->findObjectOfType<game::Trailer>();
    ASSERT_NE(trailer, nullptr);
    // Measured in truck space, so the check means the same whichever way the depot makes the truck
    // face.
    EXPECT_LT(onTruck(*truck, trailer->transform().position()).z, -4) << "behind the truck, on the road";
    EXPECT_EQ(world->find("Main Camera")->getComponent<game::SmoothFollow>()->target.get(), truck);
}

// The rig drives from the on-screen controls of the chosen scheme as the other trucks do: the
// pedal and arrow buttons, pressed on the screen, move and turn it; leaving the scene lets go.
TEST(CargoPlayScene, TheTrailerTruckDrivesFromTheOnScreenControls) {
    auto world = cargoWorld(2, 3);
    // Stored before enter(), so the scene comes up with scheme 0, the arrow buttons, which the
    // test presses later.
    world->prefs().setInt(game::saved_state::kControll, 0);
    enter(*world, kDay);
    world->runFrames(120);
    GameObject& truck = *world->findWithTag("Player");
    auto& input = *world->system<Input>();
    auto& ui = *world->system<UiSystem>();
    // Puts one finger on each button, holds them all for the given time, then lifts them. Each
    // button gets its own finger number, so the pedal and an arrow can be down together instead of
    // one touch replacing the other.
    auto hold = [&](std::vector<const char*> buttons, float seconds) {
        int finger = 1;
        // Remembers where each finger went down, so that it is lifted at the same point and the
        // button sees a plain release, not a drag.
        std::vector<std::pair<int, Vec2>> down;
        for (const char* path : buttons) {
            GameObject* button = sceneRoot(*world).findChild(path);
            ASSERT_NE(button, nullptr) << path;
            down.push_back({finger, ui.screenCenter(*button)});
            input.injectTouch(finger++, TouchPhase::Began, down.back().second);
        }
        world->runFrames(static_cast<int>(seconds * 60));
        for (auto [id, at] : down) input.injectTouch(id, TouchPhase::Ended, at);
        world->runFrames(2);
    };
    // Position and heading are copied before the pedal goes down, because the truck's transform
    // changes while hold() runs.
    const Vec3 start = truck.transform().position();
    const Vec3 facing = truck.transform().forward();
    hold({"Canvas/MobileControls/Gas"}, 3);
    const Vec3 moved = truck.transform().position() - start;
    // The dot product with the starting heading counts only the way made forwards; sliding
    // sideways adds nothing and rolling back counts as negative.
    EXPECT_GT(glm::dot(moved, facing), 2) << "the pedal drove it forward";

    const Vec3 before = truck.transform().forward();
    hold({"Canvas/MobileControls/Gas", "Canvas/MobileControls/ArrowKeys/Right"}, 2);
    const Vec3 after = truck.transform().forward();
    // The signed turn about the vertical axis, positive to the right. From (0, 0, 1) to (1, 0, 0)
    // the cross product has y = 1 and the dot product is 0, which gives +90 degrees; the opposite
    // turn gives -90.
    const float turned = glm::degrees(std::atan2(glm::cross(before, after).y, glm::dot(before, after)));
    EXPECT_GT(turned, 5) << "the right arrow turned it right";

    ASSERT_TRUE(world->loadSceneNow("MainMenu"));
    world->runFrames(2);
    EXPECT_EQ(input.screenAxes(), Vec2(0, 0)) << "nothing held once the scene has gone";
}

// With the orbit camera on, a finger dragged across the open picture turns the camera; one that
// holds a driving control (an arrow, a brake, the wheel) turns it no more while it is held.
TEST(CargoPlayScene, HoldingADrivingControlLeavesTheOrbitCameraAlone) {
    auto world = cargoWorld(0, 0);
    world->prefs().setInt(game::saved_state::kControll, 0);
    enter(*world, kDay);
    // The orbit rig is the second of the two cameras, so one step from the main camera brings it
    // on.
    world->findObjectOfType<game::CameraSwitch>()->NextCamera();
    world->runFrames(2);
    auto& orbit = *sceneRoot(*world).findChild("Camera-4-Orbit")->getComponent<game::CameraMove>();
    auto& input = *world->system<Input>();
    auto& ui = *world->system<UiSystem>();
    // Puts a finger down at `at`, drags it 60 pixels sideways, lifts it: how far the orbit turned.
    auto dragFrom = [&](Vec2 at) {
        // Read before the finger lands, so a jump of the camera on first touch would count as
        // turning too.
        const float before = orbit.x;
        input.injectTouch(1, TouchPhase::Began, at);
        world->runFrames(1);
        // Six moves of 10 pixels with a frame after each, because the camera has to see the finger
        // travel from frame to frame; a single jump would give it one change only.
        for (int step = 1; step <= 6; ++step) {
            input.injectTouch(1, TouchPhase::Moved, at + Vec2(10.0f * step, 0));
            world->runFrames(1);
        }
        // Taken while the finger is still down, so whatever the camera does after the release is
        // left out.
        const float turned = orbit.x - before;
        input.injectTouch(1, TouchPhase::Ended, at + Vec2(60, 0));
        world->runFrames(2);
        return turned;
    };
    // Half way across and a little past half the height, a spot where no control is in the way.
    // The first drag from it shows that the camera does turn, without which the zeros below would
    // mean nothing.
    const Vec2 openPicture = ui.screenSize() * Vec2(0.5f, 0.55f);
    EXPECT_GT(std::abs(dragFrom(openPicture)), 1.0f) << "a drag on the picture orbits";
    for (const char* control : {"Canvas/MobileControls/ArrowKeys/Left", "Canvas/MobileControls/BrakePedal",
                                "Canvas/MobileControls/HandBrake"}) {
        SCOPED_TRACE(control);
        // Compared with exactly zero: a held control must add nothing at all to the angle, not
        // merely little.
        EXPECT_EQ(dragFrom(ui.screenCenter(*sceneRoot(*world).findChild(control))), 0.0f);
        EXPECT_GT(std::abs(dragFrom(openPicture)), 1.0f) << "let go, the picture orbits again";
    }
}

// Driven through InputSystem's keyboard axes along the straight trunk from the depot: a steady
// run keeps every piece, a swerve at speed throws some off.
class CargoDrive {
public:
    // Looks up the truck once and keeps references, so it has to be made after enter(): a later
    // scene load would leave it pointing at the old scene's truck.
    explicit CargoDrive(World& world) : world_(world), input_(*world.system<Input>()), truck_(*world.findWithTag("Player")) {}

    GameObject& truck() { return truck_; }
    // In metres per second; the upgrade test turns it into km/h and mph itself.
    float speed() const { return glm::length(truck_.getComponent<Rigidbody>()->velocity()); }

    // Holds the heading north (straight up the trunk), or the steer given, for `seconds`.
    template <class Pedal>
    void drive(float seconds, Pedal pedal, float steer = NAN) {
        // Steering and pedal are worked out afresh for each frame, from the heading and speed the
        // last one left, so the truck is corrected as it goes.
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
            const Vec3 forward = truck_.transform().forward();
            const float heading = glm::degrees(std::atan2(forward.x, forward.z));
            // NAN stands for "no steer given", since 0 is a real value meaning wheels straight.
            // Without one, the steer works against the heading: 4 degrees to the right of north
            // gives -0.6, and from about 6.7 degrees on it is clamped to full lock.
            input_.injectAxis("Horizontal", std::isnan(steer) ? std::clamp(-heading * 0.15f, -1.0f, 1.0f) : steer);
            input_.injectAxis("Vertical", pedal(speed()));
            world_.runFrames(1);
        }
    }

private:
    World& world_;
    Input& input_;
    GameObject& truck_;
};

TEST(CargoPlayScene, CargoStaysOnASteadyRunAndFallsOffInASwerve) {
    auto world = cargoWorld(0, 0);
    enter(*world, kDay);
    // One second at rest first, so the pieces have settled on the bed before it moves.
    world->runFrames(60);
    CargoDrive drive(*world);
    const std::vector<GameObject*> cargo = world->findAllWithTag("Item");
    // Makes a pedal that gives full throttle below the target speed and none at or above it. The
    // target is captured by value because the returned function outlives this call.
    const auto holdAt = [](float target) { return [target](float v) { return v < target ? 1.0f : 0.0f; }; };

    drive.drive(9, holdAt(9));
    EXPECT_GT(drive.speed(), 7);
    EXPECT_EQ(cargoOnBed(drive.truck(), cargo), static_cast<int>(cargo.size())) << "a steady run keeps it all";

    // The trunk is run up to a higher speed before the swerve; the check after it makes sure the
    // truck really got there, or the later loss of cargo would not be one at speed.
    drive.drive(8, holdAt(16));
    EXPECT_GT(drive.speed(), 14);
    // Full lock one way and then the other, a second each, throws the load from side to side. The
    // braking afterwards passes a steer of 0, which keeps the wheels straight instead of steering
    // back to north.
    drive.drive(1, holdAt(16), 1);
    drive.drive(1, holdAt(16), -1);
    drive.drive(4, [](float) { return -1.0f; }, 0);
    EXPECT_LT(cargoOnBed(drive.truck(), cargo), static_cast<int>(cargo.size())) << "a swerve at speed throws cargo off";
}

// The garage's top engine and speed levels, through the store and the truck's upgrade loader:
// a player feels them in the pull away and at the top of the trunk's long straight.
TEST(CargoPlayScene, TheTopUpgradesPullAwayAndRunMeasurablyFaster) {
    struct Run {
        // Stays -1 until the truck first reaches the speed, so "never got there" differs from any
        // real time.
        float toFiftyKmh = -1; // seconds
        float topMph = 0;      // after 30 s flat out
        float fuelInterval = 0;
    };
    // Each run gets a world of its own, so speed, position and preferences of the stock run cannot
    // leak into the upgraded one.
    auto run = [](int level) {
        auto world = cargoWorld(0, 0);
        // Written before enter(), as the upgrades are read from the store when the scene comes up.
        for (const std::string key : {"Engine0", "Speed0", "Fuel0"}) world->prefs().setInt(key, level);
        enter(*world, kDay);
        world->runFrames(30);
        CargoDrive drive(*world);
        Run out;
        out.fuelInterval = world->findObjectOfType<game::ItemManager>()->FualInterval;
        // 300 slices of a tenth of a second, six frames each, make the 30 seconds. The time to 50
        // km/h is therefore known to a tenth, and the check on a negative value keeps the first
        // crossing only.
        for (int tenth = 1; tenth <= 300; ++tenth) {
            drive.drive(0.1f, [](float) { return 1.0f; });
            if (out.toFiftyKmh < 0 && drive.speed() * 3.6f >= 50) out.toFiftyKmh = tenth * 0.1f;
        }
        out.topMph = drive.speed() * 2.2369363f;
        return out;
    };
    const Run stock = run(0), upgraded = run(10);
    // Both must have reached the speed. Otherwise the -1 of an upgraded truck that never got there
    // would pass the "faster" check below.
    ASSERT_GT(stock.toFiftyKmh, 0);
    ASSERT_GT(upgraded.toFiftyKmh, 0);
    // At least a fifth quicker: if the stock truck took 10 s, the upgraded one would need less
    // than 8.
    EXPECT_LT(upgraded.toFiftyKmh, stock.toFiftyKmh * 0.8f);
    EXPECT_GT(upgraded.topMph, stock.topMph + 8);
    EXPECT_NEAR(stock.topMph, 42, 3) << "the stock truck reaches its top speed";
    EXPECT_GT(upgraded.fuelInterval, stock.fuelInterval * 1.8f) << "a full fuel upgrade nearly doubles the range";
}

// The main menu's cargo button opens the cargo menu, where the level and the truck are chosen.
TEST(CargoPlayScene, MainMenuCargoButtonOpensTheCargoMenu) {
    auto world = cargoWorld(3, 0);
    ASSERT_TRUE(world->loadSceneNow("MainMenu"));
    world->runFrames(3);
    GameObject* button = world->find("Canvas/Cargo");
    ASSERT_NE(button, nullptr);
    const Vec2 at = world->system<UiSystem>()->screenCenter(*button);
    auto& input = *world->system<Input>();
    input.injectTouch(1, TouchPhase::Began, at);
    // A frame between touch and release lets the button see the press before it sees the finger
    // lift.
    world->runFrames(1);
    input.injectTouch(1, TouchPhase::Ended, at);
    // The scene may change some frames after the click, so this waits up to ten and stops as soon
    // as the menu is there.
    for (int frame = 0; frame < 10 && world->activeSceneName() != "CargoMenu"; ++frame) world->runFrames(1);
    EXPECT_EQ(world->activeSceneName(), "CargoMenu");
}

} // namespace

// A fresh player drives with the keys; once a scheme is chosen in the cargo menu, the play scene
// shows that scheme's on-screen controls and the on-screen pedal drives.
TEST(CargoPlayScene, ChosenControlSchemeShowsItsOnScreenControls) {
    struct Case {
        const char* what;
        int stored; // -1: never chosen
        game::InputType type;
        bool panel, arrows, wheel;
    };
    // The first row expects the arrows on with the panel off: activeSelf() tells an object's own
    // switch, not whether it can be seen. The three chosen schemes all turn the panel on and
    // differ in what it holds.
    const Case cases[] = {
        {"never chosen", -1, game::InputType::Keyboard, false, true, false},
        {"arrows", 0, game::InputType::Mobile, true, true, false},
        {"wheel", 1, game::InputType::Mobile, true, false, true},
        {"tilt", 2, game::InputType::Mobile, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto world = cargoWorld(0, 0);
        // For -1 the key is left unwritten, since a stored value, whatever it was, would count as
        // a choice.
        if (c.stored >= 0) world->prefs().setInt(game::saved_state::kControll, c.stored);
        enter(*world, kDay);
        auto* input = world->findObjectOfType<game::InputSystem>();
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(input->controllType, c.type);
        EXPECT_EQ(input->mobileControlls->activeSelf(), c.panel);
        EXPECT_EQ(input->arrowKeys->activeSelf(), c.arrows);
        EXPECT_EQ(input->sWheel->activeSelf(), c.wheel);
        if (c.type == game::InputType::Mobile) {
            // Calls what the pedal button calls instead of touching the screen, then runs a frame
            // so that the input can pass from InputSystem to the truck.
            input->Throttle();
            world->runFrames(1);
            auto* truck = world->findObjectOfType<game::VehicleController2017>();
            ASSERT_NE(truck, nullptr);
            EXPECT_GT(truck->throttleInput, 0.5f) << "the on-screen pedal reaches the truck";
        }
    }
}
