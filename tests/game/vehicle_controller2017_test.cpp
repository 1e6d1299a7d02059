/*
 * Checks how the truck controller turns pedal, steering and hand-brake input into torques, angles,
 * lamps, sound and particles. The table tests write the controller's fields by hand and call
 * VehicleEngine() directly, so a single step is judged with no frame in between to recompute speed
 * or gear. The other tests set the inputs with drive() and let the yard simulate time, then read
 * wheels, body and effects. Tables that share one yard must set each field they depend on again
 * for every row, because the controller keeps its state between rows.
 */
#include "vehicle_truck.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace vehicle_test;

namespace {

constexpr float kUntouched = 123; // a brake torque no step of the controller sets

struct Lamps {
    float brake, reverse;
};
// Reads the first lamp of each group only, which is enough for the driving tests; the pedal table
// loops over the whole lists.
Lamps lampsOf(game::VehicleController2017& c) { return {c.brakeLights[0]->intensity, c.reverseLights[0]->intensity}; }

TEST(VehicleController2017, StartSetsTheBodyUpFromTheSceneData) {
    TruckYard yard;
    game::VehicleController2017& c = yard.controller();
    EXPECT_EQ(c.rigid.get(), &yard.body());
    EXPECT_TRUE(yard.body().interpolate);
    // The body's centre of mass is in local space, so it is compared with the marker's local
    // position, not its world position.
    EXPECT_EQ(yard.body().centerOfMass, c.com->transform().localPosition());
    EXPECT_EQ(c.audioTruck.get(), &yard.audio());
    EXPECT_TRUE(c.isRoutineRunning("GearChanging"));
    EXPECT_NEAR(c.currentSpeed, 0, 0.05f) << "it settles and stands";
}

// Brake torques on wheels 0..5 and the lamps, for the pedal, the direction of travel and the
// hand brake. brakePower is 1400.
TEST(VehicleController2017, BrakesAndLampsByPedalDirection) {
    // As a float 0.07 rounds to slightly more than 0.07, and this is the largest float below it.
    // The two neighbours pin the edge of the coasting band to a single float step.
    const float justInside = std::nextafter(0.07f, 0.0f);
    struct Case {
        const char* what;
        float pedal;
        bool reversing, hand;
        float front, rear; // wheels 0, 1 and 2, 3
        Lamps lamps;
    };
    // With brakePower 1400, coasting puts a fifth of it, 280, on both axles. Pedal braking scales
    // with the pedal and gives the rear half as much: -0.0701 gives 98.14 in front and 49.07
    // behind. The hand brake works on wheels 2 and 3 alone and wins over the pedal, so the front
    // keeps the marker value.
    const Case cases[] = {
        {"hand brake", 0.5f, false, true, kUntouched, 1400, {1, 0}},
        {"hand brake backing up", -1, true, true, kUntouched, 1400, {0, 1}},
        {"no pedal coasts", 0, false, false, 280, 280, {0, 0}},
        {"-0.07 still coasts", -0.07f, false, false, 280, 280, {0, 0}},
        {"just under 0.07 coasts", justInside, false, false, 280, 280, {0, 0}},
        {"0.07 in floats is past the band", 0.07f, false, false, 0, 0, {0, 0}},
        {"0.07 in floats backing up brakes", 0.07f, true, false, 1400 * 0.07f, 1400 * 0.07f * 0.5f, {1, 0}},
        {"just past -0.07 forward brakes", -0.0701f, false, false, 1400 * 0.0701f, 1400 * 0.0701f * 0.5f, {1, 0}},
        {"reverse pedal at rest brakes", -1, false, false, 1400, 700, {1, 0}},
        {"reverse pedal rolling back", -1, true, false, 0, 0, {0, 1}},
        {"forward pedal rolling back brakes", 1, true, false, 1400, 700, {1, 0}},
        {"forward pedal forward", 0.5f, false, false, 0, 0, {0, 0}},
    };
    TruckYard yard;
    game::VehicleController2017& c = yard.controller();
    for (const Case& k : cases) {
        // Without this reset a torque left by the row before could pass for the result of this
        // one.
        for (int i = 0; i < 6; ++i) yard.wheel(i).brakeTorque = kUntouched;
        // Half intensity is neither of the expected values 0 and 1, so a lamp that the step fails
        // to write shows up in either direction.
        c.LightIntensity(0, 0.5f);
        c.LightIntensity(1, 0.5f);
        c.throttleInput = k.pedal;
        c.reversing = k.reversing;
        c.handBrake = k.hand;
        c.VehicleEngine();
        for (int i : {0, 1}) EXPECT_FLOAT_EQ(yard.wheel(i).brakeTorque, k.front) << k.what << ", wheel " << i;
        for (int i : {2, 3}) EXPECT_FLOAT_EQ(yard.wheel(i).brakeTorque, k.rear) << k.what << ", wheel " << i;
        for (int i : {4, 5}) EXPECT_EQ(yard.wheel(i).brakeTorque, kUntouched) << k.what << ": the last axle has no brakes";
        for (auto& lamp : c.brakeLights) EXPECT_EQ(lamp->intensity, k.lamps.brake) << k.what;
        for (auto& lamp : c.reverseLights) EXPECT_EQ(lamp->intensity, k.lamps.reverse) << k.what;
    }
}

TEST(VehicleController2017, DriveTorqueIsCappedAtEnginePowerAndHalfOfItBackwards) {
    struct Case {
        float gearPower, pedal, torque;
    };
    // The torque is 1400 x gear factor x pedal, then limited. Forwards 1.5 x 1 asks for 2100 and
    // gets 1400. Backwards 0.4 asks for -560 and keeps it, while 2 asks for -2800 and is held at
    // -700.
    const Case cases[] = {{1, 1, 1400}, {1, 0.5f, 700}, {1.5f, 1, 1400}, {1, -1, -700}, {0.4f, -1, -560}, {2, -1, -700}};
    TruckYard yard;
    game::VehicleController2017& c = yard.controller();
    for (const Case& k : cases) {
        // Gear 0 is selected and its factor overwritten, so the row does not depend on the yard's
        // own gear table.
        c.currentGear = 0;
        c.gearsPower[0] = k.gearPower;
        c.throttleInput = k.pedal;
        c.VehicleEngine();
        for (int i = 2; i < 6; ++i) EXPECT_FLOAT_EQ(yard.wheel(i).motorTorque, k.torque) << k.gearPower << " x " << k.pedal << ", wheel " << i;
        for (int i : {0, 1}) EXPECT_EQ(yard.wheel(i).motorTorque, 0) << "the front wheels are not driven";
    }
}

TEST(VehicleController2017, DragRisesAtMaxSpeedAndSteeringNarrowsAbove30Mph) {
    struct Case {
        float mph, steer, drag, angle;
    };
    // Full lock is 43 degrees, and above 30 mph the angle is limited to 43 x 30 / mph. This is a
    // cap and not a scale: at 73.99 mph the limit is about 17.4, so an input of 0.2 still gets its
    // full 8.6 degrees. At 60 mph full input is cut to 21.5. The drag changes at exactly 74 mph,
    // hence the rows on both sides of it.
    const Case cases[] = {
        {0, 1, 0.1f, 43},       {0, -0.5f, 0.1f, -21.5f}, {20, 1, 0.1f, 43},    {60, 1, 0.1f, 21.5f},
        {60, -1, 0.1f, -21.5f}, {73.99f, 0.2f, 0.1f, 8.6f}, {74, 1, 0.3f, 43 * 30 / 74.0f}, {120, 1, 0.3f, 10.75f},
    };
    TruckYard yard;
    game::VehicleController2017& c = yard.controller();
    for (const Case& k : cases) {
        // The truck itself stands still; the step goes by this stored speed.
        c.currentSpeed = k.mph;
        c.steerInput = k.steer;
        c.VehicleEngine();
        EXPECT_FLOAT_EQ(yard.body().drag, k.drag) << k.mph << " mph";
        for (int i : {0, 1}) EXPECT_NEAR(yard.wheel(i).steerAngle, k.angle, 1e-4f) << k.mph << " mph, input " << k.steer;
    }
}

TEST(VehicleController2017, WithoutControlTheWheelsAndLampsKeepTheirLastValuesButRevsGoOn) {
    TruckYard yard;
    game::VehicleController2017& c = yard.controller();
    yard.drive(1, 0.5f);
    yard.run(3);
    ASSERT_GT(c.currentSpeed, 10);
    const float torque = yard.wheel(2).motorTorque;
    const float angle = yard.wheel(0).steerAngle;
    ASSERT_GT(torque, 0);
    ASSERT_GT(angle, 0);

    // Control is taken away before the inputs are reversed, so no frame sees both. Each new input
    // opposes the old one, and any that got through would change a value compared below.
    c.canControl = false;
    yard.drive(-1, -1, true);
    const float revsBefore = c.Revs;
    yard.run(2);
    EXPECT_EQ(yard.wheel(2).motorTorque, torque);
    EXPECT_EQ(yard.wheel(0).steerAngle, angle);
    EXPECT_EQ(yard.wheel(0).brakeTorque, 0);
    EXPECT_EQ(lampsOf(c).brake, 0) << "the hand brake no longer lights the lamps";
    EXPECT_NE(c.Revs, revsBefore) << "revs follow the speed without control too";
    EXPECT_GT(c.currentSpeed, 10) << "still driving on its last torque";
}

TEST(VehicleController2017, BacksUpOnTheReversePedalWithLampsAndBeeperThenBrakesOnTheForwardPedal) {
    TruckYard yard;
    game::VehicleController2017& c = yard.controller();
    engine::AudioSource& beeper = *yard.audio().vehicleBackingUp;
    yard.drive(-1);
    // A positive result is the time it took; the assertion below relies on a timeout not being
    // positive.
    const float backing = yard.runUntil(5, [&] { return yard.forwardSpeed() < -1; });
    ASSERT_GT(backing, 0) << "the negative torque overcomes the brakes and it rolls backwards";
    yard.run(2);
    EXPECT_TRUE(c.reversing);
    EXPECT_EQ(yard.wheel(0).brakeTorque, 0) << "rolling back, the brakes let go";
    EXPECT_EQ(lampsOf(c).reverse, 1);
    EXPECT_EQ(lampsOf(c).brake, 0);
    EXPECT_TRUE(beeper.isPlaying());
    EXPECT_EQ(c.currentGear, 0);
    EXPECT_LT(yard.forwardSpeed(), -3);

    yard.drive(1);
    // The truck was rolling back at more than 3 m/s, so a tenth of a second later it is still
    // reversing and the forward pedal acts as a full brake.
    yard.run(0.1f);
    EXPECT_EQ(lampsOf(c).brake, 1);
    EXPECT_EQ(lampsOf(c).reverse, 0);
    EXPECT_FLOAT_EQ(yard.wheel(0).brakeTorque, c.brakePower);
    EXPECT_FALSE(beeper.isPlaying()) << "the beeper stops with the reverse pedal";
    EXPECT_GT(yard.runUntil(5, [&] { return yard.forwardSpeed() > 0.5f; }), 0) << "and the truck goes forward again";
}

TEST(VehicleController2017, MeshesCabWheelAndExhaustFollowTheTruck) {
    TruckYard yard;
    game::VehicleController2017& c = yard.controller();
    engine::GameObject& cabWheel = yard.world().createObject("CabWheel");
    c.steeringWheel = &cabWheel;
    yard.drive(1, 0.4f);
    yard.run(1);
    EXPECT_TRUE(c.smoke->emitting) << "pulling below 30 mph smokes";
    EXPECT_FALSE(c.roadParticle->emitting);
    for (int i = 0; i < 6; ++i) {
        engine::Vec3 position;
        engine::Quat rotation;
        yard.wheel(i).getWorldPose(position, rotation);
        EXPECT_LT(glm::length(c.Wheel_Transforms[static_cast<size_t>(i)]->transform().position() - position), 1e-3f) << i;
    }
    // The cab wheel turns against the road wheels by 1.1 times their angle, on a column tilted by
    // 10 degrees, all relative to the truck. An input of 0.4 steers 17.2 degrees and so turns it
    // by -18.92.
    const engine::Quat expected =
        yard.truck().transform().rotation() * engine::eulerToQuat({10, 0, yard.wheel(0).steerAngle * -1.1f});
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped. The bound allows about half a degree.
    EXPECT_GT(std::abs(glm::dot(cabWheel.transform().rotation(), expected)), 0.99999f);

    yard.drive(1);
    // One mph past the limit keeps the check clear of the switching point.
    ASSERT_GT(yard.runUntil(20, [&] { return c.currentSpeed > c.smokeSpeedLimit + 1; }), 0);
    yard.run(0.1f);
    EXPECT_FALSE(c.smoke->emitting);
    EXPECT_TRUE(c.roadParticle->emitting) << "fast, it throws up dust";
}

TEST(VehicleController2017, BrokenSceneDataIsReportedAndTheFrameGoesOn) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*spoil)(game::VehicleController2017&);
        const char* logged;
    };
    const Case cases[] = {
        {"five wheels", [](game::VehicleController2017& c) { c.Wheel_Colliders.pop_back(); }, "at least 6 wheel colliders"},
        {"short gear table", [](game::VehicleController2017& c) { c.gearsPower.resize(4); }, "gearsPower holds 4 entries for 10 gears"},
        {"a mesh short", [](game::VehicleController2017& c) { c.Wheel_Transforms.pop_back(); }, "wheel 5 has no mesh"},
    };
    for (const Case& k : cases) {
        // Each row damages its controller for good, so it gets a yard of its own.
        TruckYard yard;
        game::VehicleController2017& c = yard.controller();
        k.spoil(c);
        // Capturing starts after the yard is built and spoiled, so the lines found come from the
        // running frames.
        engine::LogCapture log;
        yard.drive(1);
        yard.run(0.5f);
        EXPECT_TRUE(log.contains(k.logged)) << k.what;
        EXPECT_TRUE(log.contains("VehicleController2017")) << k.what << ": the line names the component";
    }
}

} // namespace
