/*
 * Checks how GamePlay runs a route level, from set-up through pick-up, drop-off, countdown and
 * panels, against a small world built in code. RouteLevel stores the chosen level, creates the bus
 * and the objects GamePlay refers to, and then runs a zero-length frame so that the set-up has
 * happened before a test begins. From there a test moves the level on by stepping frames, calling
 * GamePlay's operations or handing it a trigger volume, and reads the result back from the world.
 * Order matters: preferences and references have to be in place before that first frame. Most
 * waits are checked just before and just after they end.
 */
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSetup.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Material.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/GameSetup.h"
#include "game/ads/AdManager1.h"
#include "game/menus/saved_state.h"
#include "game/route/GamePlay.h"
#include "game/route/changecontrol.h"
#include "platform/car/CarController.h"
#include "support/RecordingAdverts.h"
#include "support/TempContent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace engine;
using game::GamePlay;

namespace {

namespace saved = game::saved_state;

WorldOptions optionsFor(const std::string& contentDir, std::optional<uint32_t> seed) {
    WorldOptions options;
    options.contentDir = contentDir;
    options.seed = seed;
    return options;
}

// Neither value occurs in the level table, so a bus still standing here shows that the set-up left
// the scene's placement alone.
const Vec3 kScenePosition{10, 2, -4};
const Vec3 kSceneEuler{0, 45, 0};

// The bus of the route play scene with everything its GamePlay refers to, built in code. The
// first frame (of zero length, so the countdown stays where start put it) runs the set-up.
class RouteLevel {
public:
    // With levels at 0 the preference is not written at all, which is how the tests get the case
    // of an absent key. Without physics no volume reports contacts by itself, and a test calls
    // enter instead.
    explicit RouteLevel(int levels, std::optional<uint32_t> seed = 7, bool physics = false)
        : world_(optionsFor(content_.dir(), seed)) {
        // Scenes with no objects are enough here: the panel buttons load scenes by these names,
        // and the tests look only at which one became active.
        for (const char* name : {"MainMenu", "selecttruck", "Level Selection", "truckgame 1"})
            content_.scene(name, R"({"objects": []})");
        game::registerGameComponents(world_.registry());
        if (physics) installPhysics(world_);
        // This has to be stored before the frame at the end of the constructor, because the set-up
        // that runs there chooses the level from it.
        if (levels != 0) world_.prefs().setInt(saved::kLevels, levels);
        build();
        // As after a time-out: the restart reloads the scene with time and sound stopped.
        world_.time().setTimeScale(0);
        // Together with the stopped time this gives the set-up something to undo: a later reading
        // of 1 for both can only come from GamePlay having restored them.
        world_.setMasterVolume(0);
        world_.frame(0);
    }

    World& world() { return world_; }
    GamePlay& play() { return *play_; }
    GameObject& bus() { return *bus_; }
    platform::CarController& car() { return *car_; }
    Rigidbody& body() { return *body_; }
    game::changecontrol& control() { return *control_; }
    Text& time() { return *time_; }
    Image& steerImage() { return *steerImage_; }
    testsupport::RecordingAdvertSdk& adverts() { return *adverts_; }
    GameObject& pickUp() { return *pickUp_; }
    GameObject& dropOff() { return *dropOff_; }
    // Any object of the fixture by name, active or not.
    GameObject& object(const std::string& name) { return *named(name); }

    // The bus drives into a volume: the physics reports the enter to the bus's components.
    void enter(GameObject& volume) { play_->onTriggerEnter(*volume.getComponent<BoxCollider>()); }
    // Steps whole frames until the given real time has passed. The small tolerance keeps rounding
    // in the float sum from adding a frame: run(2.1f) makes 42 steps of 0.05 s. With the time
    // scale at 0 the frames still run, but game time stands still.
    void run(float seconds, float step = 0.05f) {
        for (float t = 0; t < seconds - 1e-4f; t += step) world_.frame(step);
    }
    // Picks up, waits out the loading, delivers and waits out the delivery.
    void deliver() {
        // Both waits last two seconds of game time, so 2.1 s carries the level just past each one.
        // The pick-up must come first, as a drop-off without it is ignored. The whole delivery
        // costs 4.2 s of the countdown.
        enter(*pickUp_);
        run(2.1f);
        enter(*dropOff_);
        run(2.1f);
    }
    // Reads the object's own flag, not that of its parents. The name must be one the fixture has
    // created, since the result of the search is used without a check.
    bool active(const std::string& name) { return named(name)->activeSelf(); }

private:
    // Walks the world's whole object list so that inactive objects are found as well. The first
    // match wins, so names in the fixture have to stay unique.
    GameObject* named(const std::string& name) {
        for (auto& o : world_.objects())
            if (o->name == name) return o.get();
        return nullptr;
    }
    GameObject& make(const std::string& name, bool active, GameObject* parent = nullptr) {
        GameObject& o = *world_.createObject(name, parent);
        o.setActive(active);
        return o;
    }
    GamePlay::ObjectRef ref(const std::string& name, bool active) { return GamePlay::ObjectRef(&make(name, active)); }

    // Creates the objects first and then fills GamePlay's references. None of this runs the set-up
    // yet; that waits for the first frame, by which time the references are complete.
    void build() {
        bus_ = &world_.createObject("Bus");
        bus_->tag = "bus";
        bus_->transform().setPosition(kScenePosition);
        bus_->transform().setEulerAngles(kSceneEuler);
        body_ = &bus_->addComponent<Rigidbody>();
        // There is no ground in this world. With gravity on, the bus would fall out of the path
        // between the two volumes in the test that runs real physics.
        body_->useGravity = false;
        // The box is 10 long along the bus's forward axis, so its front is 5 ahead of the centre.
        // That decides when a moving bus touches a volume.
        bus_->addComponent<BoxCollider>().size = {2.5f, 3, 10};
        car_ = &bus_->addComponent<platform::CarController>();
        play_ = &bus_->addComponent<GamePlay>();

        GameObject& steer = world_.createObject("Steer");
        auto& button = steer.addComponent<Button>();
        steerImage_ = &steer.addComponent<Image>();
        control_ = &steer.addComponent<game::changecontrol>();
        time_ = &world_.createObject("Time").addComponent<Text>();
        // Takes the place of the advert service and counts the full-screen requests, so that tests
        // can check when an advert is asked for.
        adverts_ = &testsupport::RecordingAdvertSdk::installIn(world_);
        world_.createObject("Adverts").addComponent<game::AdManager1>();

        GamePlay& p = *play_;
        p.rb = Ref<Rigidbody>(body_);
        p.loading = ref("Loading", false);
        p.truckcrate = ref("Truckcrate", false);
        p.LevelComplete = ref("LevelComplete", false);
        p.endgame = ref("Endgame", false);
        p.pausepannel = ref("PausePanel", false);
        // Pointers to the separately named members let one loop fill them in order: index 0 gets
        // the object \"GroundCrate1\", index 11 \"GroundCrate12\".
        GamePlay::ObjectRef* crates[] = {&p.GroundCrate1, &p.GroundCrate2, &p.GroundCrate3, &p.GroundCrate4,
                                         &p.GroundCrate5, &p.GroundCrate6, &p.GroundCrate7, &p.GroundCrate8,
                                         &p.GroundCrate9, &p.GroundCrate10, &p.GroundCrate11, &p.GroundCrate12};
        // The ground crates start active, unlike the truck's loads, so that the pick-up test can
        // see them being hidden.
        for (int i = 0; i < 12; ++i) *crates[i] = ref("GroundCrate" + std::to_string(i + 1), true);
        p.Truckboxes = ref("Truckboxes", false);
        p.Truckwood = ref("Truckwood", false);
        p.Truckcement = ref("Truckcement", false);
        p.Truckcylinder = ref("Truckcylinder", false);
        p.truckblocks = ref("truckblocks", false);
        GamePlay::ObjectRef* roots[] = {&p.L1, &p.L2, &p.L3, &p.L4, &p.L5, &p.L6,
                                        &p.L7, &p.L8, &p.L9, &p.L10, &p.L11, &p.L12};
        // The roots start inactive, so one that is active after the first frame was switched on by
        // the set-up.
        for (int i = 0; i < 12; ++i) *roots[i] = ref("L" + std::to_string(i + 1), false);
        for (int i = 0; i < 10; ++i) {
            auto sky = std::make_shared<Material>(ShaderKind::Sky);
            // The names tell the ten skies apart when the test of the random draw collects them.
            sky->name = "sky" + std::to_string(i);
            p.Skyboxes.push_back(sky);
        }
        p.Steer = Ref<Button>(&button);
        // Both sprites are empty, but they are separate objects, and the tests compare the
        // pointers. Sharing one sprite would make the check of the steering image pass in either
        // mode.
        p.arrows = std::make_shared<Sprite>();
        p.steering = std::make_shared<Sprite>();
        p.tme = Ref<Text>(time_);
        GameObject& rig = world_.createObject("ChaseRig");
        // The position and the tilt are far from the start placements in the table, so it shows
        // whether the rig was moved onto the bus.
        rig.transform().setPosition({-50, 30, 80});
        rig.transform().setEulerAngles({10, 200, 5});
        rig.addComponent<platform::ChaseCamera>();
        p.chaseCamera = GamePlay::ObjectRef(&rig);

        // The two volumes stand outside the level roots, so the same pair serves whichever level
        // is chosen, including no level.
        pickUp_ = &world_.createObject("PickUp");
        pickUp_->tag = "pickluggage";
        pickUp_->addComponent<BoxCollider>().isTrigger = true;
        dropOff_ = &world_.createObject("DropOff");
        dropOff_->tag = "dropluggage";
        dropOff_->addComponent<BoxCollider>().isTrigger = true;
    }

    // Must be declared before world_: members are initialised in this order, and the world's
    // options need the content directory. On destruction the world goes first, while the directory
    // object still exists.
    testsupport::TempContent content_{{"MainMenu", "selecttruck", "Level Selection", "truckgame 1"}};
    World world_;
    // These pointers do not own anything. The objects belong to world_, and build fills the
    // pointers in before a test can use them.
    GameObject* bus_ = nullptr;
    GamePlay* play_ = nullptr;
    platform::CarController* car_ = nullptr;
    Rigidbody* body_ = nullptr;
    game::changecontrol* control_ = nullptr;
    Text* time_ = nullptr;
    Image* steerImage_ = nullptr;
    testsupport::RecordingAdvertSdk* adverts_ = nullptr;
    GameObject* pickUp_ = nullptr;
    GameObject* dropOff_ = nullptr;
};

bool sameRotation(const Quat& a, const Quat& b) { return std::abs(glm::dot(a, b)) > 0.99999f; }

void expectNear(const Vec3& got, const Vec3& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
}

const char* const kLoadObjects[] = {"Truckboxes", "Truckwood", "Truckcement", "Truckcylinder", "truckblocks"};

// Builds a fresh level for each row and compares the root, countdown, placement and load with the
// table. Roots and loads that do not belong to the row are checked too, so switching on one too
// many also fails.
TEST(RouteGamePlay, StartBuildsTheChosenLevelFromTheCatalogue) {
    struct Row {
        int levels;
        const char* root; // null: no level content
        float countdown;
        Vec3 position;
        Vec3 euler;
        // Null where no load is expected on the truck, as in the rows that build no level.
        const char* load;
    };
    const Row rows[] = {
        {1, "L1", 70, {197.92f, 1.54f, 32.84f}, {0, -90, 0}, "Truckboxes"},
        {2, "L2", 115, {341.48f, 7.33f, 293.79f}, {0, -120.5f, 0}, "truckblocks"},
        {3, "L3", 125, {341.48f, 7.33f, 293.79f}, {0, -120.5f, 0}, "Truckcylinder"},
        {4, "L4", 130, {507.45f, 11.62f, 306.72f}, {0, 378.291f, 0}, "truckblocks"},
        {5, "L5", 80, {875.881f, 4.89f, 464.19f}, {0, 34.675f, 0}, "Truckwood"},
        {6, "L6", 130, {528.33f, 6.56f, 488.07f}, {0, -43.314f, 0}, "Truckcement"},
        {7, "L7", 100, {528.33f, 6.56f, 488.07f}, {0, -43.314f, 0}, "Truckboxes"},
        {8, "L8", 160, {225.622f, 11.22f, 681.75f}, {0, 7.91f, -0.017f}, "Truckboxes"},
        {9, "L9", 130, {114.65f, 12.38f, 868.29f}, {0, 275.438f, -0.014f}, "Truckcylinder"},
        {10, "L10", 160, {794.59f, 1.79f, 723.81f}, {-1.168f, 348.667f, -0.013f}, "truckblocks"},
        {11, "L11", 130, {697.46f, 11.29f, 704.5f}, {0, -52.32f, -0.013f}, "Truckwood"},
        {12, "L12", 150, {697.46f, 11.29f, 704.5f}, {0, -52.32f, -0.013f}, "Truckcement"},
        // Absent and out of range: nothing is built, the scene's placement and 60 s stay.
        {0, nullptr, 60, kScenePosition, kSceneEuler, nullptr},
        {13, nullptr, 60, kScenePosition, kSceneEuler, nullptr},
        {-1, nullptr, 60, kScenePosition, kSceneEuler, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("Levels = " + std::to_string(row.levels));
        RouteLevel level(row.levels);
        for (int i = 1; i <= 12; ++i) {
            std::string root = "L" + std::to_string(i);
            // The null test comes first because comparing a string with a null pointer is
            // undefined. For a row without a root the expected value is false for all twelve.
            EXPECT_EQ(level.active(root), row.root && root == row.root) << root;
        }
        // The full countdown can be expected here because the frame that ran the set-up had zero
        // length and took nothing off it.
        EXPECT_FLOAT_EQ(level.play().timer, row.countdown);
        const Transform& bus = level.bus().transform();
        expectNear(bus.position(), row.position, "bus position");
        EXPECT_TRUE(sameRotation(bus.rotation(), eulerToQuat(row.euler)));
        for (const char* load : kLoadObjects)
            EXPECT_EQ(level.active(load), row.load && std::string(load) == row.load) << load;
        // The camera rig is brought onto the bus only when a level was built.
        const Transform& rig = level.object("ChaseRig").transform();
        // Without a level the rig must keep the position that the fixture gave it.
        if (row.root) {
            expectNear(rig.position(), bus.position(), "rig position");
            EXPECT_TRUE(sameRotation(rig.rotation(), bus.rotation()));
        } else {
            expectNear(rig.position(), {-50, 30, 80}, "rig position");
        }
    }
}

// The table stores 378.291 degrees for this level, one full turn more than 18.291. The rotation
// has to be the same, and the angle read back is the one below 360.
TEST(RouteGamePlay, LevelFourFacesTheSameWayAsEighteenDegrees) {
    RouteLevel level(4);
    EXPECT_TRUE(sameRotation(level.bus().transform().rotation(), eulerToQuat({0, 18.291f, 0})));
    EXPECT_NEAR(level.bus().transform().eulerAngles().y, 18.291f, 1e-3f);
}

TEST(RouteGamePlay, StartRestoresStoppedTimeAndVolumeAndDrawsEachOfTheTenSkies) {
    std::set<std::string> drawn;
    // If each seed draws evenly from ten skies, one given sky is missed by all 120 with a chance
    // of 0.9 to the power 120, about 3 in a million. Far fewer seeds could leave a sky undrawn.
    for (uint32_t seed = 1; seed <= 120; ++seed) {
        RouteLevel level(0, seed);
        EXPECT_FLOAT_EQ(level.world().time().timeScale(), 1);
        EXPECT_FLOAT_EQ(level.world().masterVolume(), 1);
        ASSERT_NE(level.world().sky(), nullptr);
        drawn.insert(level.world().sky()->name);
    }
    EXPECT_EQ(drawn.size(), 10u);
}

// The frame lengths and start values are quarters, which floats hold exactly, so the timer lands
// on 30, 10 and 0 without rounding error. Halves go up: 30.5 shows 31 and 10.5 shows 11, where
// rounding to the even number would give 30 and 10.
TEST(RouteGamePlay, CountdownBandsSetTextAndColourOnlyStrictlyInsideThem) {
    struct Case {
        float before, frame;
        const char* text; // "prev": left as it was
        Color color;
    };
    const Color previous = Color::green();
    const Case cases[] = {
        {30.75f, 0.25f, "31", Color::blue()},    // 30.5 rounds up
        {30.25f, 0.25f, "prev", previous},       // exactly 30
        {30.0f, 0.25f, "30", Color::yellow()},   // 29.75
        {10.75f, 0.25f, "11", Color::yellow()},  // 10.5
        {10.25f, 0.25f, "prev", previous},       // exactly 10
        {10.0f, 0.25f, "10", Color::red()},      // 9.75
        {1.5f, 0.25f, "1", Color::red()},        // 1.25: the last number shown
        {1.0f, 0.25f, "", Color::red()},         // 0.75: red band, then the time-out clears it
        {0.25f, 0.25f, "", previous},            // exactly 0: no band, time-out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("timer " + std::to_string(c.before) + " - " + std::to_string(c.frame));
        RouteLevel level(0);
        level.play().timer = c.before;
        // Marker values: if text and colour are still these after the frame, no band has written
        // them.
        level.time().text = "prev";
        level.time().color = previous;
        // The set-up has put the time scale back to 1, so the whole frame length comes off the
        // timer.
        level.world().frame(c.frame);
        EXPECT_FLOAT_EQ(level.play().timer, c.before - c.frame);
        EXPECT_EQ(level.time().text, c.text);
        EXPECT_EQ(level.time().color, c.color);
    }
    // The band's yellow is (255, 235, 4, 255) in bytes.
    const Color yellow = Color::yellow();
    // Rounded to bytes, because a fraction such as 235/255 has no exact float value.
    EXPECT_EQ(std::lround(yellow.r * 255), 255);
    EXPECT_EQ(std::lround(yellow.g * 255), 235);
    EXPECT_EQ(std::lround(yellow.b * 255), 4);
    EXPECT_EQ(std::lround(yellow.a * 255), 255);
}

// At half speed a frame of 0.2 s takes 0.1 s off the countdown. That leaves 69.9, which is shown
// as 70 in the blue band.
TEST(RouteGamePlay, CountdownFollowsScaledTime) {
    RouteLevel level(1);
    level.world().time().setTimeScale(0.5f);
    level.world().frame(0.2f);
    EXPECT_FLOAT_EQ(level.play().timer, 70 - 0.1f);
    EXPECT_EQ(level.time().text, "70");
    EXPECT_EQ(level.time().color, Color::blue());
}

TEST(RouteGamePlay, TimeOutBelowOneSecondStopsEverythingAndRepeatsEveryFrame) {
    RouteLevel level(0);
    level.control().changeControl1(); // the player drives with the wheel
    ASSERT_TRUE(level.car().steeringWheelMode());
    // Set just above the limit so that the two frames fall on either side of it: 1.2 - 0.1 = 1.1
    // runs on, and 1.1 - 0.15 = 0.95 is a time-out although the timer is not yet at zero.
    level.play().timer = 1.2f;
    level.world().frame(0.1f); // 1.1: still running
    EXPECT_FALSE(level.active("Endgame"));
    EXPECT_FLOAT_EQ(level.world().time().timeScale(), 1);

    level.world().frame(0.15f); // 0.95
    EXPECT_TRUE(level.active("Endgame"));
    EXPECT_EQ(level.time().text, "");
    EXPECT_FLOAT_EQ(level.world().time().timeScale(), 0);
    EXPECT_FLOAT_EQ(level.world().masterVolume(), 0);
    EXPECT_FALSE(level.car().steeringWheelMode());
    EXPECT_FALSE(level.control().b);

    // Time no longer advances, so the same step runs again on every frame.
    const float frozen = level.play().timer;
    // Undoes two effects of the time-out by hand. If the next frame brings both back, the step has
    // run again and was not just left in its old state.
    level.world().setMasterVolume(1);
    level.object("Endgame").setActive(false);
    level.world().frame(0.1f);
    EXPECT_FLOAT_EQ(level.play().timer, frozen);
    EXPECT_FLOAT_EQ(level.world().masterVolume(), 0);
    EXPECT_TRUE(level.active("Endgame"));
    EXPECT_TRUE(level.control().b); // flipped once more
    level.world().frame(0.1f);
    EXPECT_FALSE(level.control().b);
    EXPECT_EQ(level.adverts().fullScreenRequests(), 0); // a level lost by the countdown asks for no advert
}

TEST(RouteGamePlay, SteeringButtonShowsArrowsWhileTheWheelSteers) {
    RouteLevel level(1);
    EXPECT_EQ(level.steerImage().sprite, level.play().steering);
    // The car is switched directly, not through the steering button, so the image must follow the
    // car's mode. It does so on the next frame.
    level.car().enableSteeringWheel();
    level.world().frame(0.02f);
    EXPECT_EQ(level.steerImage().sprite, level.play().arrows);
    level.car().disableSteeringWheel();
    level.world().frame(0.02f);
    EXPECT_EQ(level.steerImage().sprite, level.play().steering);
}

// Follows the two-second wait on game time: 1.0 s, a pause of 5 s that adds nothing, then 0.9 s to
// reach 1.9 s with the bus still held, and 0.2 s more to pass the end.
TEST(RouteGamePlay, PickUpHoldsTheBusForTwoSecondsOfGameTimeStretchedByAPause) {
    RouteLevel level(1);
    // Wheel mode is switched on first so that the test can see the pick-up take it away and the
    // end of the loading give it back.
    level.control().changeControl1();
    ASSERT_TRUE(level.car().steeringWheelMode());

    level.enter(level.pickUp());
    EXPECT_TRUE(level.play().picked);
    EXPECT_FALSE(level.pickUp().activeSelf());
    EXPECT_TRUE(level.active("Truckcrate"));
    EXPECT_TRUE(level.active("Loading"));
    EXPECT_FALSE(level.car().steeringWheelMode());
    EXPECT_TRUE(level.body().isKinematic);
    for (int i = 1; i <= 12; ++i) EXPECT_FALSE(level.active("GroundCrate" + std::to_string(i))) << i;

    level.run(1.0f);
    level.play().pause();
    level.run(5.0f); // paused: the loading wait does not move
    EXPECT_TRUE(level.active("Loading"));
    level.play().Resume();
    level.run(0.9f);
    EXPECT_TRUE(level.active("Loading"));
    EXPECT_TRUE(level.body().isKinematic);
    // Resuming in the middle of the loading must not hand the wheel back early. Pause found the
    // mode already off, and it stays off until the loading ends.
    EXPECT_FALSE(level.car().steeringWheelMode());

    level.run(0.2f);
    EXPECT_FALSE(level.active("Loading"));
    EXPECT_FALSE(level.body().isKinematic);
    EXPECT_TRUE(level.car().steeringWheelMode()); // the mode the player had before the pick-up
    EXPECT_TRUE(level.active("Truckcrate"));
}

TEST(RouteGamePlay, DropOffCountsOnlyAfterThePickUpAndCompletesTwoSecondsLater) {
    RouteLevel level(1);
    // Driving into the drop-off with nothing picked up has no effect: the volume stays active, the
    // bus stays free, and no completion follows even after the two seconds have gone by.
    level.enter(level.dropOff());
    EXPECT_TRUE(level.dropOff().activeSelf());
    EXPECT_FALSE(level.body().isKinematic);
    level.run(2.5f);
    EXPECT_FALSE(level.active("LevelComplete"));

    level.enter(level.pickUp());
    level.run(2.1f);
    ASSERT_FALSE(level.body().isKinematic);
    // The wheel was off before the pick-up, so it is still off here. Switching it on gives the
    // completion a mode to end, which is checked below.
    level.control().changeControl1(); // wheel on for the last stretch
    level.enter(level.dropOff());
    EXPECT_TRUE(level.body().isKinematic);
    EXPECT_FALSE(level.dropOff().activeSelf());
    level.run(1.9f);
    EXPECT_FALSE(level.active("LevelComplete"));
    EXPECT_EQ(level.adverts().fullScreenRequests(), 0);

    // Takes the wait from 1.9 s to 2.1 s. The steps of this test add up to 6.7 s, so the countdown
    // of 70 s must be below 63.5 by now.
    level.run(0.2f);
    EXPECT_TRUE(level.active("LevelComplete"));
    EXPECT_EQ(level.adverts().fullScreenRequests(), 1);
    EXPECT_FALSE(level.car().steeringWheelMode());
    EXPECT_TRUE(level.body().isKinematic); // nothing frees the bus after completion
    EXPECT_EQ(level.world().prefs().getString("levelslide2"), "unlocked");
    // The countdown goes on behind the panel.
    EXPECT_LT(level.play().timer, 70 - 6.5f);
    EXPECT_FLOAT_EQ(level.world().time().timeScale(), 1);
}

// The countdown runs on after the win, but running out then must not cover the level-complete
// panel with the time-out panel: Next stays the way on.
TEST(RouteGamePlay, AWonLevelKeepsItsPanelWhenTheCountdownRunsOutAndShowsItsTimes) {
    RouteLevel level(1); // 70 s
    // The fixture leaves this reference empty, so the other tests also show that a level can be
    // won without a text for the results.
    auto& results = level.world().createObject("Results").addComponent<Text>();
    level.play().results = Ref<Text>(&results);
    level.run(10.0f);
    level.deliver(); // 4.2 s more
    ASSERT_TRUE(level.active("LevelComplete"));
    // Completion comes about 14 s into the countdown, with a little under 56 s left. Both times
    // are cut down to whole seconds, which is why 14 and 55 do not add up to 70.
    EXPECT_EQ(results.text, "Time taken 00:14   Time left 00:55");
    EXPECT_EQ(level.world().prefs().getInt("RouteDone1"), 3);

    // The two seconds that follow take the timer through the one-second limit, where a level not
    // yet won would be stopped.
    level.play().timer = 1.5f;
    level.run(2.0f);
    EXPECT_TRUE(level.active("LevelComplete"));
    EXPECT_FALSE(level.active("Endgame"));
    EXPECT_FLOAT_EQ(level.world().time().timeScale(), 1);
    EXPECT_FLOAT_EQ(level.world().masterVolume(), 1);
}

TEST(RouteGamePlay, DrivingThroughTheRealVolumesDeliversTheLevel) {
    RouteLevel level(1, 7, true);
    // Level 1 starts at (197.92, 1.54, 32.84) facing -x; the pick-up is where the bus stands,
    // the drop-off 30 m down the road.
    const Vec3 start{197.92f, 1.54f, 32.84f};
    // Centred on the start point, so the bus overlaps the volume from the beginning and the enter
    // comes from the physics without any driving.
    level.pickUp().transform().setPosition(start);
    level.pickUp().getComponent<BoxCollider>()->size = {6, 4, 6};
    level.dropOff().transform().setPosition(start + Vec3(-30, 0, 0));
    level.dropOff().getComponent<BoxCollider>()->size = {6, 4, 6};
    level.run(0.1f);
    ASSERT_TRUE(level.play().picked);
    EXPECT_FALSE(level.pickUp().activeSelf());
    EXPECT_TRUE(level.body().isKinematic);
    level.run(2.0f);
    ASSERT_FALSE(level.body().isKinematic);
    // Set only once the loading has released the body, as a kinematic one is not moved by its
    // velocity. The bus front is 5 ahead of its centre and the volume reaches 3 towards it, so
    // contact comes after 30 - 5 - 3 = 22 m, or 2.2 s, within the 2.5 s that follow.
    level.body().setVelocity({-10, 0, 0}); // drives on towards the drop-off
    level.run(2.5f);
    EXPECT_TRUE(level.body().isKinematic);
    EXPECT_FALSE(level.dropOff().activeSelf());
    level.run(2.1f);
    EXPECT_TRUE(level.active("LevelComplete"));
    EXPECT_EQ(level.world().prefs().getString("levelslide2"), "unlocked");
}

TEST(RouteGamePlay, DropOffWithUnderThreeSecondsLeftIsLost) {
    RouteLevel level(3);
    level.enter(level.pickUp());
    level.run(2.1f);
    // The delivery needs two seconds, but the timer drops below one after about 1.9 s. The
    // time-out then stops game time, so the wait for completion cannot finish.
    level.play().timer = 2.9f;
    level.enter(level.dropOff());
    level.run(5.0f);
    EXPECT_TRUE(level.active("Endgame"));
    EXPECT_FALSE(level.active("LevelComplete"));
    EXPECT_FALSE(level.world().prefs().hasKey("levelslide4"));
}

// Level 0 stands for no stored choice: the delivery still completes, but no key may be written.
// Level 12 writes \"levelslide13\", which is why the inner loop goes that far.
TEST(RouteGamePlay, CompletingLevelLUnlocksExactlyKeyLPlusOne) {
    for (int levels = 0; levels <= 12; ++levels) {
        SCOPED_TRACE("Levels = " + std::to_string(levels));
        RouteLevel level(levels);
        level.deliver();
        ASSERT_TRUE(level.active("LevelComplete"));
        for (int n = 2; n <= 13; ++n) {
            const std::string key = "levelslide" + std::to_string(n);
            if (levels != 0 && n == levels + 1) EXPECT_EQ(level.world().prefs().getString(key), "unlocked") << key;
            else EXPECT_FALSE(level.world().prefs().hasKey(key)) << key;
        }
    }
}

TEST(RouteGamePlay, PauseFreezesTheLevelAndResumeGivesItBack) {
    RouteLevel level(1);
    level.control().changeControl1();
    level.run(1.0f);
    level.play().pause();
    EXPECT_FLOAT_EQ(level.world().time().timeScale(), 0);
    EXPECT_FLOAT_EQ(level.world().masterVolume(), 0);
    EXPECT_TRUE(level.active("PausePanel"));
    EXPECT_FALSE(level.car().steeringWheelMode());
    EXPECT_EQ(level.adverts().fullScreenRequests(), 1);
    const float timer = level.play().timer;
    // Three seconds of frames with the time scale at 0. The timer must stay exactly where the
    // pause caught it.
    level.run(3.0f);
    EXPECT_FLOAT_EQ(level.play().timer, timer);
    EXPECT_FALSE(level.active("Endgame"));

    level.play().Resume();
    EXPECT_FLOAT_EQ(level.world().time().timeScale(), 1);
    EXPECT_FLOAT_EQ(level.world().masterVolume(), 1);
    EXPECT_FALSE(level.active("PausePanel"));
    EXPECT_TRUE(level.car().steeringWheelMode());
    level.play().pause();
    EXPECT_EQ(level.adverts().fullScreenRequests(), 2); // every pause asks
}

TEST(RouteGamePlay, PanelButtonsLoadTheirScenesAndLeaveTimeAlone) {
    struct Case {
        const char* op;
        const char* scene;
    };
    for (const Case& c : {Case{"Restart", "truckgame 1"}, Case{"MainMenu", "MainMenu"}, Case{"Next", "Level Selection"}}) {
        SCOPED_TRACE(c.op);
        RouteLevel level(5);
        // Pausing first stops time and sound. That they are still stopped after the scene change
        // shows that these operations do not restore them.
        level.play().pause();
        // Called through its name, which also checks that the operation can be reached under that
        // string. The new scene becomes active on the frame that follows.
        ASSERT_TRUE(invokeOperation(level.play(), c.op, {}, "test"));
        EXPECT_FLOAT_EQ(level.world().time().timeScale(), 0);
        level.world().frame(0.02f);
        EXPECT_EQ(level.world().activeSceneName(), c.scene);
        EXPECT_FLOAT_EQ(level.world().time().timeScale(), 0);
        EXPECT_FLOAT_EQ(level.world().masterVolume(), 0);
    }
}

TEST(RouteGamePlay, AMissingReferenceAbandonsTheFrameWithOneLogLine) {
    RouteLevel level(1);
    // Cleared after the set-up has run, so it is the frame update that meets the missing
    // reference.
    level.play().tme = nullptr;
    LogCapture log;
    level.world().frame(0.1f);
    EXPECT_EQ(log.count("update of GamePlay on 'Bus'"), 1u);
    level.world().frame(0.1f); // the game goes on
    // The second line shows that the failed update did not switch the component off: it is tried
    // again on the next frame and logs once more.
    EXPECT_EQ(log.count("update of GamePlay on 'Bus'"), 2u);
}

} // namespace
