// The four-wheeled truck's sound (TruckAudio) and its trailer (Trailer) on the shipped template.
#include "trailer_truck_yard.h"

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace trailer_truck_test;

namespace {

// ---------------------------------------------------------------- TruckAudio

TEST(TruckAudio, EngineLoopsWithAPitchFromTheRevsCappedAtPitchMax) {
    TrailerTruckYard yard;
    game::TruckAudio& audio = yard.audio();
    engine::AudioSource& engineSound = *audio.audioSource;
    EXPECT_EQ(audio.m_TruckController.get(), &yard.controller());
    EXPECT_EQ(&engineSound, yard.truck().getComponent<engine::AudioSource>()) << "the source already on the truck";
    EXPECT_TRUE(engineSound.isPlaying());
    EXPECT_TRUE(engineSound.loop);
    EXPECT_EQ(engineSound.clip, audio.EngineSound);
    ASSERT_TRUE(audio.gearSource);
    // Two separate sources let a gear clip sound without cutting off the engine loop.
    EXPECT_NE(audio.gearSource.get(), &engineSound);
    EXPECT_FALSE(audio.gearSource->loop);
    EXPECT_EQ(audio.gearSource->spatialBlend, 0) << "the gear clip is not positional";

    // The expected pitch is (1 + 5 x revs) x multiplier, with revs cut at 1. Revs 0.2 at
    // multiplier 0.5 give 2 x 0.5 = 1; revs 1.4 at multiplier 2 give 6 x 2 = 12, so the cap is
    // applied before the multiplier.
    struct Case {
        float revs, multiplier, pitch;
    };
    // 1 at idle to 6 at full revs; revs above 1 cannot lift it past 6 x the multiplier.
    const Case cases[] = {{0, 1, 1}, {0.5f, 1, 3.5f}, {1, 1, 6}, {1.4f, 1, 6}, {1.4f, 2, 12}, {0.2f, 0.5f, 1}};
    yard.controller().setEnabled(false); // the test sets the revs
    for (const Case& k : cases) {
        yard.controller().Revs = k.revs;
        audio.pitchMultiplier = k.multiplier;
        // The pitch is written during the frame, so revs and multiplier have to be set before it.
        yard.run(TrailerTruckYard::kFrame);
        EXPECT_FLOAT_EQ(engineSound.pitch, k.pitch) << "revs " << k.revs << " x " << k.multiplier;
    }
}

// The threshold is exclusive: exactly 10 m/s stays silent and 10.01 plays.
TEST(TruckAudio, CrashPlaysOnlyAboveItsThreshold) {
    struct Case {
        float speed;
        bool plays;
    };
    const Case cases[] = {{10, false}, {10.01f, true}, {4, false}};
    for (const Case& k : cases) {
        // A new yard for each case keeps a crash sound started by one speed from being taken for
        // the next one's.
        TrailerTruckYard yard;
        engine::Collision hit;
        // Splits the speed 0.6 to 0.8 over two axes, so the vector's length equals the speed: 10
        // gives (0, -6, 8). At 10.01 the larger part is only about 8, so the sound plays only if
        // the whole length is compared.
        hit.relativeVelocity = {0, -k.speed * 0.6f, k.speed * 0.8f};
        yard.audio().onCollisionEnter(hit);
        EXPECT_EQ(yard.audio().crashSound->isPlaying(), k.plays) << k.speed << " m/s";
    }
}

TEST(TruckAudio, DrivingIntoAWallCrashes) {
    TrailerTruckYard yard;
    engine::GameObject& wall = yard.world().createObject("Wall");
    // The wall's centre is 2 m up and the wall is 4 m high, so it rises from the height of the
    // truck's origin. The 80 m leave room to pass 10 m/s before the impact.
    wall.transform().setPosition(yard.truck().transform().position() + engine::Vec3(0, 2, 80));
    wall.addComponent<engine::BoxCollider>().size = {20, 4, 1};
    yard.key(Key::W, true);
    float before = 0, speed = 0; // the speed of the frame before the last, and of the last
    // The condition is evaluated as the truck drives and shifts the last speed into before. When
    // the sound is first heard, speed may already include the impact, so the approach speed is the
    // one kept in before. A result above 0 means that the crash came within the 30 s.
    EXPECT_GT(yard.runUntil(30, [&] {
        before = speed;
        speed = yard.forwardSpeed();
        return yard.audio().crashSound->isPlaying();
    }), 0);
    EXPECT_GT(before, 10) << "it hit the wall hard";
    EXPECT_LT(speed, before * 0.5f) << "and the wall stopped it";
}

TEST(TruckAudio, GarageScenesKeepTheEngineSilent) {
    for (const char* scene : {"Garage", "Paint Garage"}) {
        TrailerTruckYard::Options options;
        options.scene = scene;
        TrailerTruckYard yard(options);
        EXPECT_FALSE(yard.audio().audioSource->isPlaying()) << scene;
        EXPECT_FALSE(yard.audio().enabled()) << scene;
        // A running controller would write its own Revs over the value set next. Full revs at
        // multiplier 1 would give a pitch of 6, so a pitch still at 1 shows that the audio did no
        // update.
        yard.controller().setEnabled(false);
        yard.controller().Revs = 1;
        yard.run(0.1f);
        EXPECT_EQ(yard.audio().audioSource->pitch, 1) << scene << ": the pitch is never updated";
    }
}

// ---------------------------------------------------------------- Trailer

TEST(Trailer, StartSetsItsBodyUpAndItsMeshesFollowItsWheels) {
    TrailerTruckYard yard;
    game::Trailer& trailer = yard.trailer();
    engine::Rigidbody& body = *yard.trailerObject().getComponent<engine::Rigidbody>();
    EXPECT_EQ(trailer.rigid.get(), &body);
    EXPECT_TRUE(body.interpolate);
    EXPECT_EQ(body.centerOfMass, trailer.centerOfMass);
    // Two seconds of driving turn the wheels and move the trailer, so meshes left at their
    // starting pose would fail the comparison.
    yard.key(Key::W, true);
    yard.run(2);
    for (size_t i = 0; i < trailer.Wheel_Colliders.size(); ++i) {
        engine::Vec3 position;
        engine::Quat rotation;
        trailer.Wheel_Colliders[i]->getWorldPose(position, rotation);
        EXPECT_LT(glm::length(trailer.Wheel_Transforms[i]->transform().position() - position), 1e-3f) << i;
        // A quaternion and its negative stand for the same rotation, hence the absolute value. A
        // dot product of 0.99999 allows a difference of about half a degree.
        EXPECT_GT(std::abs(glm::dot(trailer.Wheel_Transforms[i]->transform().rotation(), rotation)), 0.99999f) << i;
    }
}

// Hitched, grounded wheels roll with 0.5 N·m and wheels in the air get none, until they land.
TEST(Trailer, HitchedItsGroundedWheelsGetTheTokenTorque) {
    TrailerTruckYard::Options options;
    options.at = {0, 2, -1500}; // dropped: the wheels start in the air
    // Any settling time would let the trailer land before the first frame is counted.
    options.settle = 0;
    TrailerTruckYard yard(options);
    game::Trailer& trailer = yard.trailer();
    ASSERT_TRUE(trailer.isActive);
    int airborne = 0, grounded = 0;
    for (int frame = 0; frame < 120; ++frame) {
        yard.run(TrailerTruckYard::kFrame);
        for (auto& wheel : trailer.Wheel_Colliders) {
            (wheel->isGrounded() ? grounded : airborne) += 1;
            EXPECT_EQ(wheel->motorTorque, wheel->isGrounded() ? 0.5f : 0.0f) << "frame " << frame;
        }
    }
    // Both counts must be above 0, or the loop would have checked only one of the two torques.
    EXPECT_GT(airborne, 0);
    EXPECT_GT(grounded, 0);
}

// SetActive switches the hitched state and the joint's collision between truck and trailer;
// unhitched, the wheel torques are left as they are.
TEST(Trailer, SetActiveSwitchesTheHitchAndLeavesTheTorquesWhenUnhitched) {
    TrailerTruckYard yard;
    game::Trailer& trailer = yard.trailer();
    EXPECT_TRUE(yard.hitch().enableCollision);
    // The joint starts with collision on, so beginning with false makes each call a real change.
    // Ending on false leaves the trailer unhitched for the torque check that follows.
    for (bool state : {false, true, false}) {
        trailer.SetActive(state);
        EXPECT_EQ(trailer.isActive, state);
        EXPECT_EQ(yard.hitch().enableCollision, state);
    }
    // The trailer itself sets 0.5 or 0, so a 3 that survives half a second shows that it wrote
    // nothing.
    for (auto& wheel : trailer.Wheel_Colliders) wheel->motorTorque = 3;
    yard.run(0.5f);
    for (auto& wheel : trailer.Wheel_Colliders) EXPECT_EQ(wheel->motorTorque, 3);
    trailer.SetActive(true);
    // One frame after hitching again the 3 is overwritten; the wheels stand on the ground, so they
    // get 0.5 and not 0.
    yard.run(TrailerTruckYard::kFrame);
    for (auto& wheel : trailer.Wheel_Colliders) EXPECT_EQ(wheel->motorTorque, 0.5f);
}

TEST(Trailer, BrokenSceneDataIsReported) {
    {
        TrailerTruckYard yard;
        // Leaves one wheel more than there are meshes, so the last wheel, index 3, has no partner.
        yard.trailer().Wheel_Transforms.pop_back();
        for (auto& wheel : yard.trailer().Wheel_Colliders) wheel->motorTorque = 3;
        engine::LogCapture log;
        yard.run(TrailerTruckYard::kFrame);
        EXPECT_TRUE(log.contains("Trailer on 'TrailerTruck/Trailer'"));
        EXPECT_TRUE(log.contains("wheel 3 has no mesh"));
        // Wheel 0 still has its mesh, yet it keeps the 3: one missing mesh stops the torque for
        // the whole trailer in that frame.
        EXPECT_EQ(yard.trailer().Wheel_Colliders[0]->motorTorque, 3) << "the torque step is abandoned with it";
    }
    {
        TrailerTruckYard yard;
        yard.world().destroy(yard.hitch());
        // The frame between the destroy and the call makes SetActive meet a world that has already
        // lost the joint.
        yard.run(TrailerTruckYard::kFrame);
        engine::LogCapture log;
        // The call goes through safeCall, and the failure is then looked for in the log under the
        // trailer's object name.
        yard.world().safeCall(yard.trailer(), "SetActive", [&] { yard.trailer().SetActive(false); });
        EXPECT_TRUE(log.contains("no coupling joint on 'TrailerTruck/Trailer'"));
    }
}

} // namespace
