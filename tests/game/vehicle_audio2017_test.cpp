/*
 * Checks the truck's sounds on a test yard: the engine loop, the gear clip and the crash. The
 * engine's pitch is tested first as a plain function of the revs, then on the playing source after
 * a drive. The crash is tested with a made-up collision on either side of its threshold and then
 * with a real wall. In garage scenes the component must switch itself off and leave the engine
 * silent.
 */
#include "vehicle_truck.h"

#include "engine/physics/Collider.h"

#include <gtest/gtest.h>

using namespace vehicle_test;

namespace {

TEST(VehicleAudio2017, EngineLoopsWithAPitchThatFollowsTheRevsUpToItsCap) {
    TruckYard yard;
    game::VehicleAudio2017& audio = yard.audio();
    EXPECT_TRUE(audio.enabled());
    EXPECT_TRUE(yard.engineSource().isPlaying());
    EXPECT_TRUE(yard.engineSource().loop);
    EXPECT_EQ(yard.engineSource().clip, audio.EngineSound);
    EXPECT_EQ(audio.audioSource.get(), &yard.engineSource());
    ASSERT_TRUE(audio.gearSource);
    EXPECT_NE(audio.gearSource.get(), &yard.engineSource());
    EXPECT_FALSE(audio.gearSource->loop);
    EXPECT_EQ(audio.gearSource->spatialBlend, 0) << "the gear clip is not positional";

    struct Case {
        float revs, multiplier, pitch;
    };
    // The pitch rises in a straight line from 0.4343 at no revs to 1.7 at full revs, so 0.5 gives
    // (0.4343 + 1.7) / 2 = 1.06715. Revs are cut at 1 before the multiplier applies: 1.6 at 2
    // gives 1.7 x 2 = 3.4.
    const Case cases[] = {{0, 1, 0.4343f}, {0.5f, 1, 1.06715f}, {1, 1, 1.7f}, {1.6f, 1, 1.7f}, {1.6f, 2, 3.4f}, {0, 2, 0.8686f}};
    for (const Case& c : cases) {
        audio.pitchMultiplier = c.multiplier;
        EXPECT_FLOAT_EQ(audio.pitchFor(c.revs), c.pitch) << "revs " << c.revs << " x " << c.multiplier;
    }
    // The last case left the multiplier at 2.
    audio.pitchMultiplier = 1;

    yard.drive(1);
    yard.run(4);
    EXPECT_GT(yard.controller().Revs, 0.3f);
    EXPECT_FLOAT_EQ(yard.engineSource().pitch, audio.pitchFor(yard.controller().Revs)) << "the source carries it";
}

TEST(VehicleAudio2017, CrashPlaysOnlyAboveItsThreshold) {
    struct Case {
        float speed;
        bool plays;
    };
    const Case cases[] = {{10, false}, {10.01f, true}, {3, false}};
    for (const Case& c : cases) {
        TruckYard yard;
        engine::Collision hit;
        // The speed is given a negative sign, so the sound must depend on its size and not on its
        // direction.
        hit.relativeVelocity = {0, 0, -c.speed};
        yard.audio().onCollisionEnter(hit);
        EXPECT_EQ(yard.audio().crashSound->isPlaying(), c.plays) << c.speed << " m/s";
    }
}

TEST(VehicleAudio2017, DrivingIntoAWallCrashes) {
    TruckYard yard;
    engine::GameObject& wall = yard.world().createObject("Wall");
    wall.transform().setPosition(yard.truck().transform().position() + engine::Vec3(0, 2, 60));
    wall.addComponent<engine::BoxCollider>().size = {20, 4, 1};
    yard.drive(1);
    float before = 0, speed = 0; // the speed of the frame before the last, and of the last
    EXPECT_GT(yard.runUntil(15, [&] {
        before = speed;
        // Keeps the previous speed, since the newest one may already be reduced by the impact.
        speed = yard.forwardSpeed();
        return yard.audio().crashSound->isPlaying();
    }), 0);
    EXPECT_GT(before, 10) << "it hit the wall hard";
    EXPECT_LT(speed, before * 0.5f) << "and the wall stopped it";
}

TEST(VehicleAudio2017, GarageScenesKeepTheEngineSilent) {
    // The names hold "Garage" alone, at the start and at the end, so an exact comparison with one
    // name would not pass.
    for (const char* scene : {"Garage", "Garage Night", "TruckGarage"}) {
        TruckYard yard(scene);
        EXPECT_FALSE(yard.engineSource().isPlaying()) << scene;
        EXPECT_FALSE(yard.audio().enabled()) << scene;
        yard.controller().Revs = 1;
        yard.run(0.1f);
        EXPECT_EQ(yard.engineSource().pitch, 1) << scene << ": the pitch is never updated";
    }
}

TEST(VehicleAudio2017, ChangeGearPlaysTheShiftClipOnTheGearSource) {
    TruckYard yard;
    // Silence beforehand ties the sound below to the ChangeGear call.
    EXPECT_FALSE(yard.audio().gearSource->isPlaying());
    yard.audio().ChangeGear();
    EXPECT_TRUE(yard.audio().gearSource->isPlaying());
    EXPECT_EQ(yard.audio().gearSource->clip, yard.audio().gearShiftClip);
}

} // namespace
