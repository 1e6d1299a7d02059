/*
 * Checks the small parts a vehicle is built from, mostly as tables of inputs and expected results:
 * driver input, gear bands and revs, the torque curve and its scene format, steering limits, and
 * the placing of wheel meshes. Most are plain calculations that need no running world. The curve
 * reader needs a world for its load context, and the wheel test needs one with physics installed
 * to ask a collider for its pose.
 */
#include "engine/core/World.h"
#include "engine/physics/PhysicsSetup.h"
#include "engine/physics/WheelCollider.h"
#include "platform/vehicle/Chassis.h"
#include "platform/vehicle/DriverInput.h"
#include "platform/vehicle/Gearbox.h"
#include "platform/vehicle/TorqueCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace engine;
using platform::DriverInput;
using platform::Gearbox;

namespace {

// Not a number fails every ordered comparison, so a clamp built from comparisons alone can let it
// through. That is why it gets its own row in several tables.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(DriverInput, SettersClampAndNotANumberReadsAsReleased) {
    struct Case {
        float value, steer, throttle, brake;
    };
    // One raw value goes to all three setters. Steering keeps its sign within -1 to 1, while the
    // pedals stop at 0, so -0.4 steers left as given but leaves throttle and brake released.
    const Case cases[] = {{0.4f, 0.4f, 0.4f, 0.4f},  {-0.4f, -0.4f, 0, 0}, {3, 1, 1, 1},
                          {-3, -1, 0, 0},            {kNaN, 0, 0, 0}};
    for (const Case& c : cases) {
        DriverInput input;
        input.setSteer(c.value);
        input.setThrottle(c.value);
        input.setBrake(c.value);
        EXPECT_EQ(input.steer(), c.steer) << c.value;
        EXPECT_EQ(input.throttle(), c.throttle) << c.value;
        EXPECT_EQ(input.brake(), c.brake) << c.value;
    }
}

TEST(DriverInput, SignedPedalSetsThrottleAndReverseRequest) {
    struct Case {
        float pedal, throttle;
        bool reverse;
        float readBack;
    };
    // The size of the pedal becomes the throttle and its sign the reverse request. So -2 is held
    // to -1, giving full throttle with reverse set, and reads back as -1.
    const Case cases[] = {{0.7f, 0.7f, false, 0.7f}, {-0.07f, 0.07f, true, -0.07f}, {-2, 1, true, -1}, {kNaN, 0, false, 0}};
    for (const Case& c : cases) {
        DriverInput input;
        input.setPedal(c.pedal);
        EXPECT_EQ(input.throttle(), c.throttle) << c.pedal;
        EXPECT_EQ(input.reverse(), c.reverse) << c.pedal;
        EXPECT_EQ(input.pedal(), c.readBack) << c.pedal << ": the value comes back exactly";
    }
}

// Both trucks' boxes: the speeds at which each gear calls for a shift, with edges exact.
TEST(Gearbox, ShiftsOnlyPastTheStrictBandEdges) {
    struct Case {
        Gearbox box;
        int gear;
        float speed; // mph
        int shift;
    };
    const Gearbox twenty = platform::kTwentyGearBox;
    const Gearbox ten = platform::kTenGearBox;
    const Case cases[] = {
        {twenty, 0, 6.9f, 0},
        {twenty, 0, 7.01f, 1},     // 7 mph bands
        {twenty, 1, 6.99f, -1},
        {twenty, 1, -10, 0},       // the fraction is the absolute speed
        {twenty, 19, 200, 0},      // no gear above the top one
        {ten, 0, 29.99f, 0},
        {ten, 0, 30.01f, 1},       // 30 mph bands
        {ten, 1, 29.99f, -1},
        {ten, 2, 74, 0},           // the upgradable truck's top speed sits in gear 2
        {ten, 2, 59.9f, -1},
        {ten, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // A shift of 1 means up, -1 down and 0 stay. The result is a single step however far the
        // speed lies outside the band.
        EXPECT_EQ(c.box.shiftFor(c.gear, c.box.fraction(c.speed)), c.shift)
            << c.box.gears << " gears, gear " << c.gear << " at " << c.speed << " mph";
    }
    // A fraction exactly on an edge shifts neither up from the gear below nor down from the one above.
    for (const Gearbox& box : {twenty, ten})
        for (int gear = 0; gear + 1 < box.gears; ++gear) {
            // Both sides of an edge must answer 0, or a vehicle holding exactly that speed would
            // shift back and forth between the two gears. The loop stops one short of the top
            // gear, which has no edge above it.
            EXPECT_EQ(box.shiftFor(gear, box.bandStart(gear + 1)), 0) << box.gears << " gears, up from " << gear;
            EXPECT_EQ(box.shiftFor(gear + 1, box.bandStart(gear + 1)), 0) << box.gears << " gears, down from " << gear + 1;
        }
}

TEST(Gearbox, RevsRiseThroughEachBandAndStartHigherInHigherGears) {
    const Gearbox box = platform::kTenGearBox;
    struct Case {
        int gear;
        float speed, position, revsAtPosition;
    };
    // revs = position + (1 - position) * (1 - (1 - g)^2), g = gear / gears
    const Case cases[] = {{0, 0, 0, 0}, {0, 15, 0.5f, 0.5f}, {0, 45, 1, 1}, {2, 75, 0.5f, 0.5f + 0.5f * 0.36f},
                          {5, 10, 0, 0.75f}, {9, 300, 1, 1}};
    // Gear 2 at 75 mph is halfway through its 60 to 90 band, so the position is 0.5. With g = 0.2
    // the floor is 1 - 0.8 * 0.8 = 0.36, and the revs come to 0.5 + 0.5 * 0.36 = 0.68. Gear 5 at
    // 10 mph is below its band, so its position is held at 0 and the revs rest on the floor of
    // 0.75.
    for (const Case& c : cases) {
        const float position = box.bandPosition(c.gear, box.fraction(c.speed));
        EXPECT_NEAR(position, c.position, 1e-5f) << "gear " << c.gear << " at " << c.speed;
        EXPECT_NEAR(box.revs(c.gear, position), c.revsAtPosition, 1e-5f) << "gear " << c.gear << " at " << c.speed;
    }
    // A tenth in 0.02 s is a rate of 5 per second. Over 0.5 s that would be 2.5 times the whole
    // way, so the second check needs the step to be capped.
    EXPECT_NEAR(Gearbox::smoothGearFactor(0, 1, 0.02f), 0.1f, 1e-6f) << "a tenth of the way in 0.02 s";
    EXPECT_EQ(Gearbox::smoothGearFactor(0.2f, 1, 0.5f), 1) << "never past the target";
}

TEST(TorqueCurve, InterpolatesBetweenPointsAndHoldsItsEnds) {
    const platform::TorqueCurve curve({{0, 1}, {0.5f, 0.8f}, {1, 0}});
    struct Case {
        float x, y;
    };
    // Halfway between the points at 0 and 0.5 the value is the mean of 1 and 0.8, which is 0.9.
    // Outside the points the nearest end holds, and not a number gives the first point's value.
    const Case cases[] = {{-1, 1}, {0, 1}, {0.25f, 0.9f}, {0.5f, 0.8f}, {0.75f, 0.4f}, {1, 0}, {3, 0}, {kNaN, 1}};
    for (const Case& c : cases) EXPECT_NEAR(curve.at(c.x), c.y, 1e-6f) << c.x;
}

TEST(TorqueCurve, SceneDataNeedsTwoRisingPoints) {
    World world;
    LoadContext context(world, "test.json");
    struct Case {
        const char* json;
        const char* problem; // empty: accepted
    };
    // Positions in the messages count from zero: "point 2" is the third pair, whose x repeats 0.5
    // and so does not rise, and "entry 1" is the string after the first pair.
    const Case cases[] = {
        {R"([[0, 1], [1, 0]])", ""},
        {R"([[0, 1]])", "at least two points"},
        {R"([[0, 1], [0.5, 0.7], [0.5, 0.2]])", "point 2"},
        {R"([[0, 1], "fast"])", "entry 1"},
        {R"(3)", "list"},
    };
    for (const Case& c : cases) {
        platform::TorqueCurve curve;
        // The reader returns a message when it refuses the data and nothing when it accepts it.
        auto problem = FieldCodec<platform::TorqueCurve>::read(nlohmann::json::parse(c.json), curve, context);
        if (std::string(c.problem).empty()) {
            EXPECT_FALSE(problem) << c.json << ": " << problem.value_or("");
            EXPECT_EQ(curve.points().size(), 2u);
        } else {
            ASSERT_TRUE(problem) << c.json;
            EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
            EXPECT_TRUE(curve.points().empty()) << "a refused curve leaves the field as it was";
        }
    }
}

TEST(SteerLimit, LinearAndInverseLocksBySpeed) {
    // The hauler: 25° at rest, 7° at MaxSpeed, fed the body speed in m/s over MaxSpeed in mph,
    // so at 62.6 m/s (140 mph) the lock is still about 17°.
    EXPECT_NEAR(platform::linearSteerLimit(25, 7, 62.6f / 140), 16.95f, 0.05f);
    // The two ends must come out exactly, hence EXPECT_EQ: a share of 1 gives the second angle and
    // a share of 0 the first.
    EXPECT_EQ(platform::linearSteerLimit(25, 7, 1), 7);
    EXPECT_EQ(platform::linearSteerLimit(34, 9, 0), 34);

    struct Case {
        float speed, limit;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // The limit is 43 * 30 / speed, so doubling the speed halves it: 43 degrees at 30 mph, 21.5 at
    // 60. At rest it is infinite, which limitSteer below must treat as no limit.
    const Case cases[] = {{0, inf}, {15, 86}, {30, 43}, {60, 21.5f}, {120, 10.75f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(platform::inverseSteerLimit(43, c.speed, 30), c.limit) << c.speed;
    EXPECT_EQ(platform::limitSteer(43, inf), 43);
    EXPECT_EQ(platform::limitSteer(-43, 21.5f), -21.5f);
    EXPECT_EQ(platform::limitSteer(10, 21.5f), 10);
}

TEST(WheelMeshes, FollowTheirCollidersAndAShortMeshListIsAMissingReference) {
    World world;
    registerPhysicsComponents(world.registry());
    installPhysics(world);
    GameObject& car = world.createObject("car");
    car.transform().setPosition({3, 2, 1});
    car.transform().setEulerAngles({0, 90, 0});
    auto& wheel = car.addComponent<WheelCollider>();
    wheel.steerAngle = 20;
    GameObject& mesh = world.createObject("mesh");

    platform::placeWheelMeshes({&wheel}, {&mesh});
    Vec3 position;
    Quat rotation;
    wheel.getWorldPose(position, rotation);
    EXPECT_LT(glm::length(mesh.transform().position() - position), 1e-5f);
    // A quaternion and its negative describe the same rotation, so the dot product may be near 1
    // or near -1.
    EXPECT_GT(std::abs(glm::dot(mesh.transform().rotation(), rotation)), 0.99999f);
    EXPECT_NEAR(mesh.transform().eulerAngles().y, 110, 0.01f) << "the body's yaw plus the steer";

    // Two wheels with one mesh leave the second wheel without a partner; the next line has a
    // partner that refers to nothing.
    EXPECT_THROW(platform::placeWheelMeshes({&wheel, &wheel}, {&mesh}), MissingReference);
    EXPECT_THROW(platform::placeWheelMeshes({&wheel}, {Ref<GameObject>()}), MissingReference);
}

} // namespace
