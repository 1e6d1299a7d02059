// The twenty-gear truck's drive model on the shipped four-wheeled truck: its start, the input
// gate, torques, brakes and steering on the wheel colliders, the gearbox, revs, reversing, and
// what follows the wheels.
#include "trailer_truck_yard.h"

#include "engine/core/Log.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace trailer_truck_test;

namespace {

constexpr float kUntouched = 123; // a torque no step of the controller sets

// Packs the values into the record that drive takes. Leaving out the brake means it is not held.
platform::DriverInput driverInput(float steer, float pedal, float brake = 0) {
    platform::DriverInput input;
    input.setSteer(steer);
    input.setPedal(pedal);
    input.setBrake(brake);
    return input;
}

TEST(TruckController, StartSetsTheTruckUpFromTheSceneData) {
    TrailerTruckYard yard;
    game::TruckController& c = yard.controller();
    // Compares addresses: the controller must hold the truck's own components, not equal ones
    // elsewhere.
    EXPECT_EQ(c.rigid.get(), &yard.body());
    EXPECT_EQ(yard.body().centerOfMass, c.CentreOfMass);
    EXPECT_EQ(c.audioTruck.get(), &yard.audio());
    // Gear changes run in this routine. The gearbox tests below rely on it continuing while the
    // controller component is disabled.
    EXPECT_TRUE(c.isRoutineRunning("GearChanging"));
    for (auto& lamp : c.backLights) EXPECT_EQ(lamp->intensity, 0) << "the scene's lit lamps start dark";
    ASSERT_TRUE(c.backLightMaterial->hasFloat("_Intensity"));
    EXPECT_EQ(c.backLightMaterial->getFloat("_Intensity"), 0);
    EXPECT_EQ(c.emSmoke.get(), c.smoke.get());
    EXPECT_EQ(c.emRoad.get(), c.roadParticle.get());
    EXPECT_TRUE(c.isGrounded);
    EXPECT_LT(c.CurrentSpeed, 0.1f) << "it settles and stands";
}

TEST(TruckController, HeadlightsOnOnlyAtNightAndNeverInTheGarage) {
    struct Case {
        const char* scene;
        std::optional<int32_t> nightMode;
        bool on;
    };
    // Only a stored 3 counts as night; 0, 2 and a missing key all leave the lights off. "Night
    // Garage 2" shows that the garage rule also covers longer scene names that contain the word.
    const Case cases[] = {{"Yard", 3, true},   {"Yard", 0, false},   {"Yard", std::nullopt, false},
                          {"Yard", 2, false},  {"Garage", 3, false}, {"Night Garage 2", 3, false}};
    for (const Case& k : cases) {
        TrailerTruckYard::Options options;
        options.scene = k.scene;
        options.nightMode = k.nightMode;
        // A few frames are enough, because the headlight state does not depend on the truck coming
        // to rest.
        options.settle = 0.1f;
        TrailerTruckYard yard(options);
        EXPECT_EQ(yard.controller().frontLight->activeSelf(), k.on)
            << k.scene << ", NightMode " << (k.nightMode ? std::to_string(*k.nightMode) : "missing");
    }
}

// Move and InputKeyboard take steer and brake only with control, and the throttle only below
// MaxSpeed; without control the brake request becomes brakePower and the rest keeps its values.
TEST(TruckController, InputGateByControlAndMaxSpeed) {
    struct Case {
        const char* what;
        bool keyboard, control;
        float mph;
        float steer, motor, brake; // afterwards
    };
    // Move(0.5, 0.8, 7); the keyboard: Horizontal -0.4, Vertical 0.6, Space held.
    const Case cases[] = {
        {"Move at 10 mph", false, true, 10, 0.5f, 0.8f, 7},
        {"Move just below MaxSpeed", false, true, 139.9f, 0.5f, 0.8f, 7},
        {"Move at MaxSpeed keeps the throttle", false, true, 140, 0.5f, -0.3f, 7},
        {"Move without control", false, false, 10, 0.1f, -0.3f, 5000},
        {"keyboard at 10 mph", true, true, 10, -0.4f, 0.6f, 5000},
        {"keyboard at MaxSpeed", true, true, 140, -0.4f, -0.3f, 5000},
        {"keyboard without control", true, false, 10, 0.1f, -0.3f, 5000},
    };
    TrailerTruckYard yard;
    game::TruckController& c = yard.controller();
    // With the driver component off, the direct calls in the loop are what feed the controller.
    yard.driver().setEnabled(false);
    yard.input().injectAxis("Horizontal", -0.4f);
    yard.input().injectAxis("Vertical", 0.6f);
    yard.key(Key::Space, true);
    // Injected input counts from the next frame, so one must pass before InputKeyboard can read
    // it.
    yard.run(TrailerTruckYard::kFrame);
    for (const Case& k : cases) {
        c.canControl = k.control;
        c.CurrentSpeed = k.mph;
        // These starting values differ from what Move and the keyboard supply, so a kept value can
        // be told from a new one. At 140 mph Move sets the steer to 0.5, but the motor input must
        // still be -0.3.
        c.steerInput = 0.1f;
        c.motorInput = -0.3f;
        c.brakeInput = 0;
        // Move's brake argument of 7 is unlike the brakePower of 5000, which shows whether the
        // request was passed through or replaced. Without control the 7 must come out as 5000.
        if (k.keyboard) c.InputKeyboard();
        else c.Move(0.5f, 0.8f, 7);
        EXPECT_FLOAT_EQ(c.steerInput, k.steer) << k.what;
        EXPECT_FLOAT_EQ(c.motorInput, k.motor) << k.what;
        EXPECT_FLOAT_EQ(c.brakeInput, k.brake) << k.what;
    }
    yard.key(Key::Space, false);
    yard.run(TrailerTruckYard::kFrame);
    c.canControl = true;
    c.InputKeyboard();
    EXPECT_EQ(c.brakeInput, 0) << "Space let go: no brake";
}

// Drive torque on the rear wheels 2 and 3 (motorPower 1500, gear ratios 3.5 in gear 0 and 2.25
// in gear 5), the held brake, and nothing ever on the front wheels.
TEST(TruckController, RearWheelTorquesAndTheHeldBrake) {
    struct Case {
        const char* what;
        bool control, reversing;
        int gear;
        float pedal, brake; // the driver's record
        float motor, brakeTorque;
    };
    // The ratio applies only when not reversing: gear 5 at half throttle gives 1500 x 0.5 x 2.25 =
    // 1687.5, while reversing at full pedal gives a plain 1500 either way. A held brake sets the
    // motor torque to 0. Without control the pedal is ignored and the leftover input of 0.2 gives
    // 675.
    const Case cases[] = {
        {"standing, full throttle: no ratio", true, true, 0, 1, 0, 1500, 0},
        {"rolling, gear 0", true, false, 0, 1, 0, 1500 * 3.5f, 0},
        {"rolling, gear 5, half throttle", true, false, 5, 0.5f, 0, 1500 * 0.5f * 2.25f, 0},
        {"rolling forward, pedal back", true, false, 5, -1, 0, -1500 * 2.25f, 0},
        {"rolling back, pedal back", true, true, 5, -1, 0, -1500, 0},
        {"brake held", true, false, 5, 1, 1, 0, 5000},
        {"no control: the last throttle still pulls, brakeInput alone brakes nothing", false, false, 5, 1, 0, 1500 * 0.2f * 2.25f, 0},
        {"no control, brake held", false, false, 5, 0, 1, 0, 5000},
    };
    TrailerTruckYard yard;
    game::TruckController& c = yard.controller();
    for (const Case& k : cases) {
        // Every wheel gets the marker value before each case, so a torque left over from the
        // previous case cannot pass for a new one.
        for (int i = 0; i < 4; ++i) {
            yard.wheel(i).motorTorque = kUntouched;
            yard.wheel(i).brakeTorque = kUntouched;
        }
        c.motorInput = 0.2f; // what a lost control leaves in place
        c.canControl = k.control;
        // The driver's record, direction and gear must all be in place before Engine turns them
        // into torques. No frame runs in between, so nothing else changes them.
        c.drive(driverInput(0, k.pedal, k.brake));
        c.Reversng = k.reversing;
        c.currentGear = k.gear;
        c.Engine();
        for (int i : {2, 3}) {
            EXPECT_FLOAT_EQ(yard.wheel(i).motorTorque, k.motor) << k.what << ", wheel " << i;
            EXPECT_FLOAT_EQ(yard.wheel(i).brakeTorque, k.brakeTorque) << k.what << ", wheel " << i;
        }
        // Finding the marker still there proves that the front wheels were not written to at all,
        // which a torque of 0 would not show.
        for (int i : {0, 1}) {
            EXPECT_EQ(yard.wheel(i).motorTorque, kUntouched) << k.what << ": front wheels are not driven";
            EXPECT_EQ(yard.wheel(i).brakeTorque, kUntouched) << k.what << ": front wheels have no brake";
        }
    }
}

// The lock narrows with the body speed in m/s over MaxSpeed in mph: 25° at rest, about 17° at
// 62.6 m/s (140 mph), 7° only at 140 m/s. The angle per step is step x input x lock x 43.
TEST(TruckController, SteeringLockBySpeed) {
    struct Case {
        float metresPerSecond, steer, lock;
    };
    // The lock falls in a straight line from 25 to 7 as the speed goes from 0 to 140: at 70 it is
    // 25 - 18 x 0.5 = 16, and at 62.6 it is 25 - 18 x 0.447 = 16.951. The sign of the input turns
    // the angle, not the lock.
    const Case cases[] = {{0, 1, 25}, {0, -0.5f, 25}, {62.6f, 1, 16.951f}, {70, 1, 16}, {140, -1, 7}};
    TrailerTruckYard yard;
    game::TruckController& c = yard.controller();
    yard.controller().setEnabled(false);
    for (const Case& k : cases) {
        yard.body().setVelocity({0, 0, k.metresPerSecond});
        c.steerInput = k.steer;
        c.Engine();
        // Called outside the physics step, Engine uses the frame's 1/60 s. Full input at rest
        // therefore gives 25 x 43 / 60, about 17.9°, less than the 21.5° expected in the physics
        // step below.
        const float expected = TrailerTruckYard::kFrame * k.steer * k.lock * 43;
        for (int i : {0, 1}) EXPECT_NEAR(yard.wheel(i).steerAngle, expected, 1e-3f) << k.metresPerSecond << " m/s, input " << k.steer;
    }

    // In the physics step itself (0.02 s) full lock at rest is 0.86 x 25°.
    TrailerTruckYard driven;
    // Steering without throttle keeps the truck practically at rest, so the lock stays at its full
    // 25°.
    driven.key(Key::D, true);
    driven.run(1);
    for (int i : {0, 1}) EXPECT_NEAR(driven.wheel(i).steerAngle, 21.5f, 0.05f) << "wheel " << i;
}

// The automatic box on the truck's own fields (20 gears over 140 mph: 7 mph bands), with the
// truck's sound: strict band edges, down-shifts within a frame, rolling back drops to gear 0 on
// the ground, nothing shifts in the air.
TEST(TruckController, GearboxBandsAndStrictEdges) {
    struct Case {
        const char* what;
        int gear;
        float mph;
        bool reversing, grounded;
        int gearAfter;
    };
    // Gear n covers 7n to 7n + 7 mph, and both edges belong to the current gear: at exactly 7 mph
    // gear 0 stays and so does gear 1, while 6.99 drops gear 1 to 0. Gear 5 spans 35 to 42, with
    // 38.5 in its middle. Gear 19 has nothing above it, so even 200 mph changes nothing.
    const Case cases[] = {
        {"on the first edge", 0, 7, false, true, 0},
        {"on the first edge, from above", 1, 7, false, true, 1},
        {"just below it", 1, 6.99f, false, true, 0},
        {"on the second edge, from above", 2, 14, false, true, 2},
        {"well inside gear 5", 5, 38.5f, false, true, 5},
        {"rolling back on the ground", 5, 3, true, true, 0},
        {"rolling back in the air", 5, 3, true, false, 5},
        {"slow, in the air", 5, 3, false, false, 5},
        {"past the top gear", 19, 200, false, true, 19},
    };
    for (const Case& k : cases) {
        // A new truck for each case, so that a gear change or sound from one cannot reach the
        // next.
        TrailerTruckYard yard;
        game::TruckController& c = yard.controller();
        c.setEnabled(false); // the test holds speed, direction and ground contact
        c.currentGear = k.gear;
        c.CurrentSpeed = k.mph;
        c.Reversng = k.reversing;
        c.isGrounded = k.grounded;
        yard.run(0.1f);
        EXPECT_EQ(c.currentGear, k.gearAfter) << k.what;
        // An up-shift changes the gear only after its delay, so the gear number alone could miss
        // one that has just begun. The dipped engine volume would give it away.
        EXPECT_EQ(yard.audio().audioSource->volume, 1) << k.what << ": no shift under way";
    }
}

TEST(TruckController, UpShiftTakesItsDelayWithTheOldRatioAndTheEngineDipped) {
    TrailerTruckYard yard;
    game::TruckController& c = yard.controller();
    engine::AudioSource& engineSound = *yard.audio().audioSource;
    c.setEnabled(false);
    yard.driver().setEnabled(false);
    c.Reversng = false;
    c.isGrounded = true;
    // Just past gear 0's upper edge of 7 mph and well below gear 1's edge at 14, so exactly one
    // shift is due.
    c.CurrentSpeed = 7.01f;
    yard.run(TrailerTruckYard::kFrame);
    EXPECT_EQ(engineSound.volume, 0.3f);
    EXPECT_TRUE(yard.audio().gearSource->isPlaying()) << "the shift clip plays";
    EXPECT_EQ(yard.audio().gearSource->clip, yard.audio().gearShiftClip);
    c.drive(driverInput(0, 1));
    c.Engine();
    // 1500 x 3.5 = 5250. Taking the new ratio early would give 4800.
    EXPECT_FLOAT_EQ(yard.wheel(2).motorTorque, 1500 * 3.5f) << "gear 0's ratio holds during the shift";

    // Returns a negative time if gear 1 is not reached within a second, which then fails the
    // comparison with the delay. The time is counted in whole frames, and the frame that began the
    // shift is not included, hence the tolerance of slightly more than one frame.
    const float took = yard.runUntil(1, [&] { return c.currentGear == 1; });
    EXPECT_NEAR(took, c.GearShiftDelay, 0.02f);
    EXPECT_EQ(engineSound.volume, 1);
    // The full pedal from the earlier drive call still stands, since the driver and the controller
    // are both disabled. Only the ratio differs from the previous check.
    c.Engine();
    EXPECT_FLOAT_EQ(yard.wheel(2).motorTorque, 1500 * 3.2f) << "then gear 1's";
}

// Revs = band position + (1 - position) x (1 - (1 - gear / 20)^2), the band position eased
// towards the speed's place in the gear's band by step x 5 per call.
TEST(TruckController, RevsFollowTheBandPositionLiftedByTheGear) {
    struct Case {
        int gear;
        float mph, revs;
    };
    // Gear 10 lifts the revs by 1 - 0.5 x 0.5 = 0.75. At 50 mph, below its band of 70 to 77, the
    // position is 0 and the revs are 0.75; at 73.5 the position is 0.5 and the revs are 0.5 + 0.5
    // x 0.75 = 0.875. Gear 0 has no lift, and 30 mph, far above its band, is held at 1.
    const Case cases[] = {{0, 0, 0}, {0, 3.5f, 0.5f}, {0, 30, 1}, {10, 50, 0.75f}, {10, 73.5f, 0.875f}, {19, 200, 1}};
    TrailerTruckYard yard;
    game::TruckController& c = yard.controller();
    c.setEnabled(false);
    for (const Case& k : cases) {
        c.currentGear = k.gear;
        c.CurrentSpeed = k.mph;
        // Each call closes a twelfth of the remaining gap (5/60), so after 300 calls what is left
        // of the previous case is far below the tolerance.
        for (int i = 0; i < 300; ++i) c.CalculateRevs();
        EXPECT_NEAR(c.Revs, k.revs, 1e-4f) << "gear " << k.gear << " at " << k.mph << " mph";
    }
    // From a factor of 0 with a target of 1, the top of gear 0's band, a single call must reach
    // 5/60, about 0.083.
    c.currentGear = 0;
    c.GearFactor = 0;
    c.CurrentSpeed = 7;
    c.CalculateRevs();
    EXPECT_NEAR(c.GearFactor, TrailerTruckYard::kFrame * 5, 1e-6f) << "one call moves a step x 5 of the way";
}

TEST(TruckController, ReversesWithoutTheRatioInGearZeroThenPullsForwardAgain) {
    TrailerTruckYard yard;
    game::TruckController& c = yard.controller();
    yard.key(Key::S, true);
    // runUntil returns a negative value on timeout, so requiring a positive time is what makes a
    // truck that never backs up fail.
    ASSERT_GT(yard.runUntil(15, [&] { return yard.forwardSpeed() < -3; }), 0) << "it backs up";
    EXPECT_TRUE(c.Reversng);
    EXPECT_EQ(c.currentGear, 0);
    EXPECT_FLOAT_EQ(c.motorInput, -1);
    EXPECT_FLOAT_EQ(yard.wheel(2).motorTorque, -1500) << "no gear ratio backwards";

    yard.key(Key::S, false);
    yard.key(Key::W, true);
    yard.run(1);
    // The torque check below means something only while the truck still rolls back. Once it moved
    // forward, gear 0's ratio would apply and the torque would be 5250.
    ASSERT_LT(yard.forwardSpeed(), 0) << "still rolling back";
    ASSERT_FLOAT_EQ(c.motorInput, 1);
    EXPECT_FLOAT_EQ(yard.wheel(2).motorTorque, 1500) << "the forward pull, without the ratio";
    EXPECT_GT(yard.runUntil(10, [&] { return yard.forwardSpeed() > 1; }), 0) << "and it goes forward again";
    EXPECT_FALSE(c.Reversng);
}

TEST(TruckController, MeshesCabWheelExhaustAndDustFollowTheTruck) {
    TrailerTruckYard yard;
    game::TruckController& c = yard.controller();
    // A second rear axle is optional scene data; when set, its mesh follows its collider too.
    engine::GameObject& extraMesh = yard.world().createObject("ExtraMesh");
    // Set after the truck has started, so the extra axle has to be picked up while running. It
    // borrows rear wheel 2, so two meshes follow one collider.
    c.extra_Rear_Left_WC = &yard.wheel(2);
    c.extra_Rear_Left_T = &extraMesh;
    yard.key(Key::W, true);
    yard.key(Key::D, true);
    yard.run(1);
    EXPECT_TRUE(c.smoke->emitting) << "pulling below 30 mph smokes";
    EXPECT_FALSE(c.roadParticle->emitting);
    // Distance between a mesh and the position its collider reports at this moment.
    auto meshOff = [](engine::WheelCollider& wheel, engine::GameObject& mesh) {
        engine::Vec3 position;
        engine::Quat rotation;
        wheel.getWorldPose(position, rotation);
        return glm::length(mesh.transform().position() - position);
    };
    // Placed every physics step before the physics moves the wheels on: a step's travel behind.
    for (int i = 0; i < 4; ++i) EXPECT_LT(meshOff(yard.wheel(i), *c.Wheel_Transforms[static_cast<size_t>(i)]), 0.01f) << i;
    // Aligning by hand, with no physics step afterwards, removes that lag, so the tighter limit
    // below can hold.
    c.WheelAlign();
    for (int i = 0; i < 4; ++i) {
        engine::GameObject& mesh = *c.Wheel_Transforms[static_cast<size_t>(i)];
        engine::Vec3 position;
        engine::Quat rotation;
        yard.wheel(i).getWorldPose(position, rotation);
        EXPECT_LT(meshOff(yard.wheel(i), mesh), 1e-3f) << i;
        // A quaternion and its negative describe the same rotation, so the absolute dot product is
        // compared with 1.
        EXPECT_GT(std::abs(glm::dot(mesh.transform().rotation(), rotation)), 0.99999f) << i;
    }
    EXPECT_LT(meshOff(yard.wheel(2), extraMesh), 1e-3f);
    // The cab wheel turns about its own z axis, six times the front wheel's angle and in the
    // opposite sense, on top of the truck's rotation: a steer angle of 10° turns it by -60°.
    const engine::Quat cab = yard.truck().transform().rotation() * engine::eulerToQuat({0, 0, yard.wheel(0).steerAngle * -6});
    EXPECT_GT(std::abs(glm::dot(c.SteeringWheelTransform->transform().rotation(), cab)), 0.99999f);

    yard.key(Key::D, false);
    // The margin of 1 mph takes the speed clearly past the limit, and the short run that follows
    // gives the emitters frames in which to switch over.
    ASSERT_GT(yard.runUntil(30, [&] { return c.CurrentSpeed > c.smokeSpeedLimit + 1; }), 0);
    yard.run(0.1f);
    EXPECT_FALSE(c.smoke->emitting);
    EXPECT_TRUE(c.roadParticle->emitting) << "fast, it throws up dust";
}

TEST(TruckController, BrokenSceneDataIsReportedAndTheFrameGoesOn) {
    struct Case {
        const char* what;
        void (*spoil)(game::TruckController&);
        const char* logged;
    };
    // Each lambda captures nothing and so converts to the plain function pointer in Case. Wheels
    // are counted from 0 in the log, so removing the last of four meshes is reported as wheel 3.
    const Case cases[] = {
        {"three wheels", [](game::TruckController& c) { c.Wheel_Colliders.pop_back(); }, "needs 4 wheel colliders, has 3"},
        {"short gear table", [](game::TruckController& c) { c.gearRatio.resize(12); }, "gearRatio holds 12 entries for 20 gears"},
        {"a mesh short", [](game::TruckController& c) { c.Wheel_Transforms.pop_back(); }, "wheel 3 has no mesh"},
        {"an extra axle without its mesh",
         [](game::TruckController& c) { c.extra_Rear_Right_WC = c.Wheel_Colliders[3]; }, "is not set"},
    };
    for (const Case& k : cases) {
        TrailerTruckYard yard;
        // The data is spoiled after the truck has started and settled, so the fault has to be
        // noticed while frames are running, not at start.
        k.spoil(yard.controller());
        engine::LogCapture log;
        // An exception escaping from a frame would end the test here, so reaching the log checks
        // shows that the world kept stepping.
        yard.run(0.2f);
        EXPECT_TRUE(log.contains(k.logged)) << k.what;
        EXPECT_TRUE(log.contains("TruckController on 'TrailerTruck/Truck'")) << k.what << ": the line names the component";
    }
}

} // namespace
