/*
 * Steps SmoothFollow through small worlds frame by frame and checks where the camera stands and
 * how often the scene loads. The first tests build a truck and a camera in code with "Loaded"
 * preset to 3, so following starts at once and can be compared with damping worked out by hand.
 * The later ones load scenes from temporary content, where the "Loaded" preference carries state
 * across loads: an entry stores 3 and loads the scene again, then the second pass stores 7 and
 * plays. A loadScene request takes effect at the end of a frame, so the number of frames run
 * matters.
 */
#include "engine/EngineSetup.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSetup.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "game/GameSetup.h"
#include "game/cameras/SmoothFollow.h"
#include "support/TempContent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace engine;
using game::SmoothFollow;

namespace {

// Seconds per frame. A damping of 3 closes 3 * 0.05 = 0.15 of the remaining gap in one frame, so a
// camera 90 degrees off turns 13.5.
constexpr float kFrame = 0.05f;

// A truck tagged "Player" on a real rigid body with no gravity, and a follow camera behind it.
// "Loaded" is 3, as in the second pass of the reload, so the camera plays on in this scene.
class FollowRig {
public:
    FollowRig(float truckYaw, float cameraYaw, float speed, Vec3 offset = {0, 0, 0}) {
        installPhysics(world);
        // Must be stored before the first frame, or the camera would ask for a reload instead of
        // following.
        world.prefs().setInt("Loaded", 3);
        truck = &world.createObject("Truck");
        truck->tag = "Player";
        truck->transform().setPosition({0, 1, 0});
        truck->transform().setEulerAngles({0, truckYaw, 0});
        body = &truck->addComponent<Rigidbody>();
        body->useGravity = false;
        truck->addComponent<BoxCollider>().size = {2.5f, 3, 8};
        camera = &world.createObject("Follow Camera");
        camera->transform().setPosition({0, 4, -10});
        camera->transform().setEulerAngles({0, cameraYaw, 0});
        follow = &camera->addComponent<SmoothFollow>();
        follow->offset = offset;
        world.frame(kFrame); // the target is taken at the end of this frame
        // The speed is given only after the set-up frame, so the truck is still at its starting
        // place when following begins. The velocity points along the truck's own forward axis, not
        // the camera's.
        body->setVelocity(forwardOf(truck->transform().rotation()) * speed);
    }
    float cameraYaw() const { return camera->transform().eulerAngles().y; }
    Vec3 lookPoint() const {
        // Only the truck's yaw turns the offset; pitch and roll leave it level. At yaw 90 an
        // offset of (0, 1, 2) becomes (2, 1, 0).
        return truck->transform().position() + angleAxis(truck->transform().eulerAngles().y, {0, 1, 0}) * follow->offset;
    }

    World world;
    GameObject* truck = nullptr;
    Rigidbody* body = nullptr;
    GameObject* camera = nullptr;
    SmoothFollow* follow = nullptr;
};

// The signed difference a - b brought into -180..180.
float angleBetween(float a, float b) {
    // Adding 540 (180 plus a full turn) keeps the fmod argument positive for angles within 0..360,
    // since fmod keeps the sign of its input. 350 - 10 gives 880, then 160, then -20. A difference
    // of exactly 180 comes out as -180.
    float d = std::fmod(a - b + 540.0f, 360.0f) - 180.0f;
    return d;
}

// Damping rises in proportion to speed and stops at 3 from 13.33 m/s up. In the two cases through
// 0 the gap is 20 degrees, so the first frame turns the camera by 3 along the short way round.
TEST(SmoothFollow, TurnsWithTheTruckFasterTheFasterItGoes) {
    struct Case {
        const char* name;
        float truckYaw, cameraYaw, speed;
        float damping;      // rotationDamping the speed gives
        float afterOne;     // camera yaw after the first followed frame
    };
    const Case cases[] = {
        {"a standing truck is not turned to", 90, 0, 0, 0, 0},
        {"half rate at 6.67 m/s", 90, 0, 20.0f / 3.0f, 1.5f, 6.75f},
        {"full rate at 13.33 m/s", 90, 0, 40.0f / 3.0f, 3, 13.5f},
        {"no more than full rate above it", 90, 0, 25, 3, 13.5f},
        {"350 from 10 turns through 0", 350, 10, 20, 3, 7},
        {"10 from 350 turns through 0", 10, 350, 20, 3, 353},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FollowRig rig(c.truckYaw, c.cameraYaw, c.speed);
        rig.world.frame(kFrame);
        EXPECT_NEAR(rig.follow->rotationDamping, c.damping, 1e-3f);
        // Compared through angleBetween because a yaw just below 360 and one just above 0 are
        // nearly equal.
        EXPECT_NEAR(angleBetween(rig.cameraYaw(), c.afterOne), 0, 1e-2f);
        // Over frames the gap closes by the same share each frame.
        const float share = 1 - c.damping * kFrame;
        const float gap = angleBetween(c.truckYaw, c.cameraYaw);
        // Nine frames on top of the one above make the ten in the exponent. At full rate 0.85^10
        // is about 0.197, so 90 degrees shrink to about 17.7; at damping 0 the share is 1 and the
        // gap stays.
        for (int i = 0; i < 9; ++i) rig.world.frame(kFrame);
        EXPECT_NEAR(angleBetween(c.truckYaw, rig.cameraYaw()), gap * std::pow(share, 10.0f), 0.05f);
    }
}

TEST(SmoothFollow, ClimbsToItsHeightWithItsDampingAndLooksAtTheLookPoint) {
    // A standing truck turned to +x, its look point 2 m ahead and 1 m up: (2, 2, 0).
    FollowRig rig(90, 0, 0, {0, 1, 2});
    // The height is measured from the look point, which lies at y = 2, and not from the truck's
    // origin at y = 1.
    const float wantedHeight = 2 + rig.follow->height;
    // The camera's starting y in FollowRig. The loop repeats the damping step on this number
    // alone, so an error in any single frame shows at that frame.
    float height = 4;
    for (int frame = 1; frame <= 12; ++frame) {
        rig.world.frame(kFrame);
        height += (wantedHeight - height) * rig.follow->heightDamping * kFrame;
        const Transform& camera = rig.camera->transform();
        EXPECT_NEAR(camera.position().y, height, 1e-3f) << "frame " << frame;
        const Vec3 toLook = rig.lookPoint() - camera.position();
        // The distance is kept in the ground plane only. The height closes gradually, so the
        // straight-line distance changes while the camera climbs.
        EXPECT_NEAR(glm::length(Vec3(toLook.x, 0, toLook.z)), rig.follow->distance, 1e-3f);
        EXPECT_NEAR(glm::dot(glm::normalize(toLook), camera.forward()), 1, 1e-5f);
    }
    // The truck has neither gravity nor speed here, so the look point must still be where the
    // constants above put it.
    EXPECT_NEAR(glm::length(rig.lookPoint() - Vec3(2, 2, 0)), 0, 1e-4f);
    EXPECT_NEAR(rig.cameraYaw(), 0, 1e-3f); // standing: it never turned
}

TEST(SmoothFollow, StaysBehindAMovingTruck) {
    FollowRig rig(0, 0, 15);
    // 40 frames are 2 s, about 30 m at 15 m/s; the check below asks for 25 to leave room for how
    // the physics steps.
    for (int i = 0; i < 40; ++i) rig.world.frame(kFrame);
    const Vec3 truck = rig.truck->transform().position();
    const Vec3 camera = rig.camera->transform().position();
    EXPECT_GT(truck.z, 25); // it really drove
    EXPECT_NEAR(camera.x, truck.x, 1e-3f);
    // Truck and camera both face +z, so the whole follow distance lies along z. It holds at speed
    // too: the camera does not trail further behind.
    EXPECT_NEAR(truck.z - camera.z, rig.follow->distance, 1e-3f);
}

// ---------------------------------------------------------------- the one reload

const char* kFollowScene = R"({"objects": [
  {"name": "Truck", "tag": "Player", "components": [{"type": "Rigidbody"}]},
  {"name": "Main Camera", "position": [0, 5, -10],
   "components": [{"type": "Camera"}, {"type": "SmoothFollow"}]}
]})";
// The same truck and camera without SmoothFollow, to show that the reload comes from that
// component.
const char* kPlainScene = R"({"objects": [
  {"name": "Truck", "tag": "Player", "components": [{"type": "Rigidbody"}]},
  {"name": "Main Camera", "components": [{"type": "Camera"}]}
]})";

// A world over temporary scene files, with the engine's and the game's components registered
// before any scene that names them is loaded.
class ReloadWorld {
public:
    ReloadWorld() : world_(options(content_.dir())) {
        content_.scene("MainLevel", kFollowScene);
        content_.scene("PlainLevel", kPlainScene);
        content_.scene("Level Selection", R"({"objects": []})");
        registerEngineComponents(world_.registry());
        game::registerGameComponents(world_.registry());
    }
    World& world() { return world_; }
    int loaded() { return world_.prefs().getInt("Loaded"); }
    // Enters `scene` as a menu button would and runs `frames` frames.
    void enter(const std::string& scene, int frames = 10) {
        // Only a request: the first of the frames below brings the scene in, the second runs its
        // components for the first time. Ten frames therefore cover the entry, the reload and
        // several frames of play.
        world_.loadScene(scene);
        for (int i = 0; i < frames; ++i) world_.frame(kFrame);
    }

private:
    static WorldOptions options(const std::string& dir) {
        WorldOptions o;
        o.contentDir = dir;
        return o;
    }
    // Declared before world_ because members are built in this order and world_ takes its
    // directory from content_. It is also destroyed after world_.
    testsupport::TempContent content_{{"Level Selection", "MainLevel", "PlainLevel"}};
    World world_;
};

TEST(SmoothFollowReload, EveryEntryLoadsTheSceneTwiceAndNoMore) {
    ReloadWorld w;
    w.world().loadSceneNow("Level Selection");
    // The menu itself counts as a load, so later counts are compared with this one.
    const uint64_t menuLoads = w.world().sceneLoadCount();

    w.enter("MainLevel");
    EXPECT_EQ(w.world().sceneLoadCount(), menuLoads + 2); // the entry and the one reload
    EXPECT_EQ(w.loaded(), 7);
    EXPECT_EQ(w.world().activeSceneName(), "MainLevel");

    // The first pass leaves 3, the second 7: watch a second entry frame by frame.
    w.enter("Level Selection", 1);
    w.world().loadScene("MainLevel");
    w.world().frame(kFrame); // the entry is applied at the end of this frame
    const uint64_t entered = w.world().sceneLoadCount();
    w.world().frame(kFrame); // the follow camera's first frame: it asks for the reload
    EXPECT_EQ(w.world().sceneLoadCount(), entered + 1);
    EXPECT_EQ(w.loaded(), 3);
    w.world().frame(kFrame); // the reloaded scene plays on
    EXPECT_EQ(w.loaded(), 7);
    // A further second of play, to show that the stored 7 does not start another reload while the
    // scene runs.
    for (int i = 0; i < 20; ++i) w.world().frame(kFrame);
    EXPECT_EQ(w.world().sceneLoadCount(), entered + 1);
}

TEST(SmoothFollowReload, WhatTheStoredLoadedValueDoes) {
    struct Case {
        int loadedBefore;
        int loads; // scene loads for one entry
    };
    // Only a stored 3 is taken for the second pass, so that entry plays after one load. Any of the
    // other values here starts with the reload, and every case ends at 7.
    for (const Case& c : {Case{0, 2}, Case{7, 2}, Case{1, 2}, Case{3, 1}}) {
        SCOPED_TRACE(c.loadedBefore);
        ReloadWorld w;
        w.world().prefs().setInt("Loaded", c.loadedBefore);
        w.enter("MainLevel");
        EXPECT_EQ(w.world().sceneLoadCount(), static_cast<uint64_t>(c.loads));
        EXPECT_EQ(w.loaded(), 7);
    }
}

TEST(SmoothFollowReload, AppliesTheStoredResolutionAtSixteenByNine) {
    struct Case {
        int stored;
        bool changed;
        int width, height;
    };
    // The stored number is the height and the width follows at 16:9: 506 * 16 / 9 is 899.6,
    // rounded to 900. A stored 0 gives the same result as 720.
    const Case cases[] = {
        {0, true, 1280, 720}, {506, true, 900, 506}, {720, true, 1280, 720}, {1080, true, 1920, 1080},
        {600, false, 0, 0}, // outside the vocabulary: the screen is left alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ReloadWorld w;
        w.world().prefs().setInt("Resolution", c.stored);
        // A copy, so that the values from before the entry are still there to compare with.
        const ScreenSettings before = w.world().screen();
        w.enter("MainLevel");
        const ScreenSettings& screen = w.world().screen();
        EXPECT_EQ(screen.changed, c.changed);
        if (c.changed) {
            EXPECT_EQ(screen.width, c.width);
            EXPECT_EQ(screen.height, c.height);
            EXPECT_TRUE(screen.fullScreen);
        } else {
            EXPECT_EQ(screen.width, before.width);
            EXPECT_EQ(screen.height, before.height);
            EXPECT_EQ(screen.fullScreen, before.fullScreen);
        }
        Camera* main = Camera::main(w.world());
        ASSERT_NE(main, nullptr);
        // Checked in every case: the camera gets this aspect even when the stored resolution
        // leaves the screen alone.
        EXPECT_FLOAT_EQ(main->aspect, 16.0f / 9.0f);
    }
}

TEST(SmoothFollowReload, ASceneWithoutAFollowCameraLoadsOnceAndLeavesLoadedAlone) {
    ReloadWorld w;
    w.enter("PlainLevel");
    EXPECT_EQ(w.world().sceneLoadCount(), 1u);
    EXPECT_EQ(w.loaded(), 0);
    EXPECT_FALSE(w.world().screen().changed);
}

TEST(SmoothFollowReload, WithoutAnyTargetTheSetUpIsAbandonedWithOneLine) {
    ReloadWorld w;
    LogCapture log;
    w.world().loadSceneNow("MainLevel");
    // loadSceneNow has the scene in place without running a frame, so the tag is gone before the
    // camera first looks for its target.
    w.world().find("Truck")->tag = "Untagged";
    for (int i = 0; i < 5; ++i) w.world().frame(kFrame);
    // Five frames but one line: the set-up is not tried again each frame. No reload is asked for
    // either, so "Loaded" keeps its unset value of 0.
    EXPECT_EQ(log.count("SmoothFollow on 'Main Camera'"), 1u);
    EXPECT_EQ(w.world().sceneLoadCount(), 1u);
    EXPECT_EQ(w.loaded(), 0);
}

} // namespace
