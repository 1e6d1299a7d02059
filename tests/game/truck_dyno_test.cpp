// The four-wheeled truck on a flat yard, driven with the keyboard through its TruckInput, alone
// and with its trailer hitched: 0-50 km/h, top speed, stopping distance, and the trailer
// following on its hitch, straight and in a turn.
#include "trailer_truck_yard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace trailer_truck_test;

namespace {

struct Figures {
    float zeroTo50 = -1;       // seconds
    float topMph = 0;          // highest speed over the last 10 s of a minute flat out
    int gearAtTop = -1;
    int shiftsAtTop = 0;       // gear changes over those 10 s
    float stopMetres = -1;     // from 50 km/h on the brake (Space)
    float worstHitchGap = 0;   // metres between the trailer's and the truck's hitch points
    float trailerShare = 0;    // the trailer's distance over the truck's, over the minute
};

Figures dyno(bool withTrailer) {
    Figures f;
    {
        TrailerTruckYard::Options options;
        options.withTrailer = withTrailer;
        TrailerTruckYard yard(options);
        game::TruckController& truck = yard.controller();
        const engine::Vec3 truckFrom = yard.truck().transform().position();
        const engine::Vec3 trailerFrom = withTrailer ? yard.trailerObject().transform().position() : engine::Vec3(0);
        auto watch = [&] {
            if (withTrailer) f.worstHitchGap = std::max(f.worstHitchGap, glm::length(yard.hitchOnTrailer() - yard.hitchOnTruck()));
        };
        yard.key(Key::W, true);
        f.zeroTo50 = yard.runUntil(60, [&] {
            watch();
            return yard.kmh() >= 50;
        });
        int gear = truck.currentGear;
        for (float t = f.zeroTo50; t < 60; t += TrailerTruckYard::kFrame) {
            yard.run(TrailerTruckYard::kFrame);
            watch();
            if (t >= 50) {
                f.topMph = std::max(f.topMph, yard.forwardSpeed() * platform::kMphPerMs);
                f.shiftsAtTop += truck.currentGear != gear;
            }
            gear = truck.currentGear;
        }
        f.gearAtTop = truck.currentGear;
        if (withTrailer)
            f.trailerShare = glm::length(yard.trailerObject().transform().position() - trailerFrom) /
                             glm::length(yard.truck().transform().position() - truckFrom);
    }
    {
        TrailerTruckYard::Options options;
        options.withTrailer = withTrailer;
        TrailerTruckYard yard(options);
        yard.key(Key::W, true);
        yard.runUntil(60, [&] { return yard.kmh() >= 50; });
        const float from = yard.along();
        yard.key(Key::W, false);
        yard.key(Key::Space, true);
        if (yard.runUntil(30, [&] { return yard.forwardSpeed() <= 0.05f; }) > 0) f.stopMetres = yard.along() - from;
    }
    std::printf("dyno: truck %s: 0-50 km/h %.2f s, top %.1f mph in gear %d (%d shifts over its last 10 s), "
                "stop from 50 km/h %.1f m, hitch gap at most %.4f m, trailer went %.4f of the truck's way\n",
                withTrailer ? "with trailer" : "alone", f.zeroTo50, f.topMph, f.gearAtTop, f.shiftsAtTop, f.stopMetres,
                f.worstHitchGap, f.trailerShare);
    return f;
}

TEST(TruckDyno, AloneItTopsOutInGear10AndWithItsTrailerInGear7PulledAlongOnItsHitch) {
    const Figures alone = dyno(false);
    EXPECT_GT(alone.zeroTo50, 3) << "a truck, not a sports car";
    EXPECT_LT(alone.zeroTo50, 8);
    EXPECT_GT(alone.topMph, 70);
    EXPECT_LT(alone.topMph, 77);
    EXPECT_EQ(alone.gearAtTop, 10) << "its top speed lies inside the 70-77 mph band";
    EXPECT_EQ(alone.shiftsAtTop, 0) << "no hunting between two gears at the top";
    EXPECT_GT(alone.stopMetres, 10);
    EXPECT_LT(alone.stopMetres, 45);

    const Figures hitched = dyno(true);
    EXPECT_GT(hitched.zeroTo50, alone.zeroTo50 * 1.4f) << "the trailer's weight tells";
    EXPECT_LT(hitched.zeroTo50, 15);
    EXPECT_GT(hitched.topMph, 49);
    EXPECT_LT(hitched.topMph, 56);
    EXPECT_EQ(hitched.gearAtTop, 7) << "inside the 49-56 mph band";
    EXPECT_EQ(hitched.shiftsAtTop, 0);
    EXPECT_GT(hitched.stopMetres, 10);
    EXPECT_LT(hitched.stopMetres, 50);
    EXPECT_LT(hitched.worstHitchGap, 0.05f) << "the hitch holds";
    EXPECT_NEAR(hitched.trailerShare, 1, 0.01f) << "the trailer is pulled all the way";
}

float signedDegrees(float a) { return a > 180 ? a - 360 : a; }

// Full right lock from 40 km/h, off the throttle: the rig turns, the trailer swings after the
// truck on its hitch, and both stay on their wheels.
TEST(TruckDyno, TheTrailerFollowsTheTruckRoundATurn) {
    TrailerTruckYard yard;
    yard.key(Key::W, true);
    ASSERT_GT(yard.runUntil(30, [&] { return yard.kmh() >= 40; }), 0);
    yard.key(Key::W, false);
    yard.key(Key::D, true);
    float worstRoll = 0, worstGap = 0;
    for (int i = 0; i < 5 * 60; ++i) {
        yard.run(TrailerTruckYard::kFrame);
        for (engine::GameObject* body : {&yard.truck(), &yard.trailerObject()})
            worstRoll = std::max(worstRoll, std::abs(signedDegrees(body->transform().eulerAngles().z)));
        worstGap = std::max(worstGap, glm::length(yard.hitchOnTrailer() - yard.hitchOnTruck()));
    }
    const float truckYaw = yard.truck().transform().eulerAngles().y;
    const float trailerYaw = yard.trailerObject().transform().eulerAngles().y;
    const float articulation = signedDegrees(std::fmod(truckYaw - trailerYaw + 360, 360));
    std::printf("turn from 40 km/h: truck heading %.0f, trailer %.0f, worst roll %.1f deg, hitch gap at most %.4f m\n",
                truckYaw, trailerYaw, worstRoll, worstGap);
    EXPECT_GT(truckYaw, 120) << "the truck turned right";
    EXPECT_LT(truckYaw, 300);
    EXPECT_GT(trailerYaw, 90) << "and the trailer came round after it";
    EXPECT_GT(articulation, 5) << "trailing on the inside of the turn";
    EXPECT_LT(articulation, 60) << "without jackknifing";
    EXPECT_LT(worstRoll, 15);
    EXPECT_LT(worstGap, 0.05f);
}

} // namespace
