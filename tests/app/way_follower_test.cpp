#include "app/WayFollower.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

using app::DrivingLimits;
using app::WayFollower;
using engine::Vec2;
using engine::Vec3;
using game::map::CurvePoint;

constexpr float kPi = 3.14159265f;

// A way a metre between points, from a function giving the position at a distance.
std::vector<CurvePoint> wayOf(float length, const std::function<Vec3(float)>& at) {
    std::vector<CurvePoint> way;
    for (float s = 0; s <= length + 1e-3f; s += 1) {
        CurvePoint p;
        p.position = at(s);
        const Vec3 ahead = at(s + 0.01f) - p.position;
        p.direction = glm::normalize(Vec2(ahead.x, ahead.z));
        p.distance = s;
        way.push_back(p);
    }
    return way;
}

std::vector<CurvePoint> straight(float length, float grade = 0) {
    return wayOf(length, [grade](float s) { return Vec3(0, -grade * s, s); });
}

DrivingLimits limits() {
    DrivingLimits l;
    l.topSpeed = 15;
    l.lateralPull = 1.5f;
    l.verticalPull = 1.2f;
    l.braking = 1;
    l.leastBraking = 0.3f;
    return l;
}

WayFollower planned(std::vector<CurvePoint> way, const DrivingLimits& l = limits()) {
    WayFollower follower(std::move(way), l);
    follower.plan();
    return follower;
}

TEST(WayFollower, PlansTopSpeedOnStraightsAndBrakesToAStopAtTheEnd) {
    const WayFollower way = planned(straight(400));
    EXPECT_FLOAT_EQ(way.plannedSpeedAt(100), 15);
    EXPECT_FLOAT_EQ(way.plannedSpeedAt(400), 0);
    // Braking at 1 m/s²: v = sqrt(2·a·d) before the end, once below the top speed.
    for (float d : {10.0f, 50.0f, 100.0f})
        EXPECT_NEAR(way.plannedSpeedAt(400 - d), std::sqrt(2 * d), 0.05f) << d << " m before the end";
}

TEST(WayFollower, DownhillTheBrakingStartsEarlier) {
    const WayFollower level = planned(straight(400));
    const WayFollower downhill = planned(straight(400, 0.06f));
    for (float d : {20.0f, 60.0f}) EXPECT_LT(downhill.plannedSpeedAt(400 - d), level.plannedSpeedAt(400 - d) * 0.8f) << d;
    // Steeper than the brakes can hold: the plan still counts on the least braking, never on none.
    const WayFollower steep = planned(straight(400, 0.2f));
    EXPECT_NEAR(steep.plannedSpeedAt(350), std::sqrt(2 * 0.3f * 50), 0.05f);
}

TEST(WayFollower, BendsAreTakenAtTheAllowedSidewaysPull) {
    // 150 m straight, a quarter circle of 30 m radius, 150 m straight.
    const float radius = 30, arc = kPi / 2 * radius;
    auto at = [&](float s) {
        if (s < 150) return Vec3(0, 0, s);
        if (s < 150 + arc) {
            const float a = (s - 150) / radius;
            return Vec3(radius - radius * std::cos(a), 0, 150 + radius * std::sin(a));
        }
        return Vec3(radius + (s - 150 - arc), 0, 150 + radius);
    };
    const WayFollower way = planned(wayOf(300 + arc, at));
    EXPECT_NEAR(way.plannedSpeedAt(150 + arc / 2), std::sqrt(1.5f * radius), 0.4f);
    EXPECT_LT(way.plannedSpeedAt(145), 10.0f) << "slowing before the bend";
    EXPECT_FLOAT_EQ(way.plannedSpeedAt(20), 15);
}

TEST(WayFollower, BumpsAndMarkedStretchesAreTakenSlowly) {
    // Four waves of 0.2 m over 9 m each, from 100 m on.
    auto at = [](float s) {
        const float into = s - 100;
        const float rise = into > 0 && into < 36 ? 0.1f * (1 - std::cos(2 * kPi * into / 9)) : 0.0f;
        return Vec3(0, rise, s);
    };
    WayFollower way(wayOf(400, at), limits());
    way.limitStretch(250, 300, 5);
    way.plan();
    // Up-and-down pull v²·0.1·(2π/9)² at most about the allowed 1.2 m/s².
    const float bumpLimit = std::sqrt(1.2f / (0.1f * std::pow(2 * kPi / 9, 2.0f)));
    // On every crest and in every dip between the waves, where that pull is at its most.
    float fastestOnBumps = 0;
    for (int k = 1; k < 8; ++k) fastestOnBumps = std::max(fastestOnBumps, way.plannedSpeedAt(std::floor(100 + 4.5f * k)));
    EXPECT_LT(fastestOnBumps, bumpLimit * 1.25f);
    EXPECT_GT(fastestOnBumps, bumpLimit * 0.8f);
    for (float s = 250; s <= 300; s += 5) EXPECT_LE(way.plannedSpeedAt(s), 5) << s;
    EXPECT_LT(way.plannedSpeedAt(240), 8) << "slowing before the marked stretch";
    EXPECT_GT(way.plannedSpeedAt(190), 10) << "free between the bumps and the stretch";
}

TEST(WayFollower, WantedSpeedLooksAheadByTheReactionTime) {
    WayFollower way(straight(400), limits());
    way.limitStretch(110, 150, 4);
    way.plan();
    way.locate({0, 0, 100});
    EXPECT_GT(way.wantedSpeed(0, 0.6f), 4);
    EXPECT_FLOAT_EQ(way.wantedSpeed(20, 0.6f), 4) << "at 20 m/s the stretch 10 m ahead is within reach";
    EXPECT_FLOAT_EQ(way.wantedSpeed(0, 0.6f, 12), 4) << "the vehicle's front 12 m ahead is in it";
}

// A car that turns as its wheels point (no slip), steered by the follower from off the way.
struct Bicycle {
    Vec3 position;
    float heading; // degrees, 0 along +z, 90 along +x
    float wheelbase = 5;

    Vec3 forward() const { return {std::sin(glm::radians(heading)), 0, std::cos(glm::radians(heading))}; }
    void drive(float wheelDegrees, float speed, float dt) {
        heading += glm::degrees(speed * std::tan(glm::radians(wheelDegrees)) / wheelbase * dt);
        position += forward() * speed * dt;
    }
};

TEST(WayFollower, SteeringBringsACarOntoTheWayAndKeepsItThroughSBends) {
    // Gentle S-bends: 12 m either side over 150 m.
    auto at = [](float s) { return Vec3(12 * std::sin(2 * kPi * s / 150), 0, s); };
    WayFollower way(wayOf(600, at), limits());
    way.plan();
    for (const float startOffset : {-3.0f, 3.0f}) {
        SCOPED_TRACE(startOffset);
        WayFollower follower = way;
        Bicycle car{{startOffset, 0, 0}, -10};
        follower.locate(car.position);
        float worst = 0;
        for (int frame = 0; frame < 60 * 120 && follower.along() < 580; ++frame) {
            const float speed = 8;
            const float wheel = std::clamp(follower.steerAngle(car.position, car.forward(), car.wheelbase, speed), -35.0f, 35.0f);
            car.drive(wheel, speed, 1.0f / 60);
            follower.locate(car.position);
            if (follower.along() > 60) worst = std::max(worst, std::abs(follower.offset(car.position)));
        }
        EXPECT_GT(follower.along(), 570) << "reached the end";
        EXPECT_LT(worst, 0.5f) << "metres off the way once on it";
    }
}

TEST(WayFollower, OffsetIsPositiveToTheRight) {
    WayFollower way = planned(straight(100));
    way.locate({1.5f, 0, 50});
    EXPECT_NEAR(way.along(), 50, 1);
    EXPECT_NEAR(way.offset({1.5f, 0, 50}), 1.5f, 1e-4f);
    EXPECT_NEAR(way.offset({-2, 0, 50}), -2, 1e-4f);
    EXPECT_GT(way.steerAngle({-2, 0, 50}, {0, 0, 1}, 5, 5), 0) << "left of the way: steer right";
    EXPECT_LT(way.steerAngle({2, 0, 50}, {0, 0, 1}, 5, 5), 0);
}

TEST(WayFollower, SteeringAimsAsFarAheadAsTheLimitsSay) {
    // A car a metre left of a straight way, parallel to it: aiming at the point `aim` metres
    // ahead, pure pursuit turns the wheels by atan(2·wheelbase·1 / (1 + aim²)).
    DrivingLimits longer = limits();
    longer.aimBase = 7;
    longer.aimPerSpeed = 0.5f;
    longer.aimLeast = 8;
    longer.aimMost = 22;
    struct Case {
        DrivingLimits limits;
        float speed;
        float aim; // metres ahead
    };
    for (const Case& c : {Case{limits(), 20, 13}, Case{limits(), 0, 6}, Case{longer, 10, 12}, Case{longer, 40, 22}}) {
        SCOPED_TRACE(testing::Message() << "aim " << c.aim << " m at " << c.speed << " m/s");
        WayFollower way = planned(straight(100), c.limits);
        const Vec3 car{-1, 0, 50};
        way.locate(car);
        const float wheelbase = 5;
        const float expected = glm::degrees(std::atan(2 * wheelbase / (1 + c.aim * c.aim)));
        EXPECT_NEAR(way.steerAngle(car, {0, 0, 1}, wheelbase, c.speed), expected, 1e-3f);
    }
}

TEST(WayFollower, AWayPassingItsOwnStartIsFollowedInOrder) {
    // A loop of 40 m radius that comes back to where it began.
    const float radius = 40, length = 2 * kPi * radius;
    auto at = [&](float s) { return Vec3(radius - radius * std::cos(s / radius), 0, radius * std::sin(s / radius)); };
    WayFollower way(wayOf(length, at), limits());
    way.plan();
    for (float s = 0; s < length - 2; s += 2) way.locate(at(s));
    // Nearer the first point than the last, as the loop closes.
    way.locate(at(length - 0.1f));
    EXPECT_GT(way.along(), length - 5) << "not taken back to the start it passes";
}

} // namespace
