// The swamp on a real six-wheeled truck: slowed and braked inside, itself again once out.
#include "engine/physics/BoxCollider.h"
#include "game/cargo/CargoMapData.h"
#include "game/cargo/SwampTrigger.h"
#include "vehicle_truck.h"

#include <gtest/gtest.h>

using namespace engine;
using vehicle_test::TruckYard;

namespace {

// Measured from the truck's origin at the start, so the swamp covers the stretch from 10 to 70
// metres.
constexpr float kSwampStart = 10; // metres ahead of the truck
constexpr float kSwampLength = 60;

// A yard with a swamp across the truck's way, and a truck tagged as the player's with a second
// box on its body, as the cargo trucks have several.
struct SwampYard {
    TruckYard yard;
    game::SwampTrigger* swamp = nullptr;
    float start = 0;

    // The start is noted and the second box added with or without a swamp, so the dry yard differs
    // from the other in nothing but the zone.
    explicit SwampYard(bool withSwamp) {
        yard.truck().tag = "Player";
        auto& cab = yard.truck().addComponent<BoxCollider>();
        cab.center = {0, 2.6f, 2.6f};
        cab.size = {2.3f, 1.2f, 2};
        start = yard.along();
        if (!withSwamp) return;
        GameObject& zone = yard.world().createObject("Swamp");
        const Vec3 forward = yard.truck().transform().forward();
        // The position is the middle of the box, hence half the length: 10 + 30 = 40 metres ahead,
        // reaching 30 each way.
        zone.transform().setPosition(yard.truck().transform().position() + forward * (kSwampStart + kSwampLength / 2));
        zone.transform().setRotation(yard.truck().transform().rotation());
        auto& box = zone.addComponent<BoxCollider>();
        box.isTrigger = true;
        // The zone reaches from 1 metre below to 3 above the truck's origin height. The cab box
        // starts at 2.6 - 0.6 = 2.0, so it enters as well and the truck gives two entries.
        box.center = {0, 1, 0};
        box.size = {20, 4, kSwampLength};
        // Stays null in the dry yard, so only tests that asked for a swamp may use it.
        swamp = &zone.addComponent<game::SwampTrigger>();
    }
    float travelled() const { return yard.along() - start; }
};

TEST(CargoSwamp, ATruckIsSlowedOnceInsideAndGetsItsPowerAndBrakesBackOutside) {
    SwampYard scene(true);
    game::VehicleController2017& truck = scene.yard.controller();
    // Read before the truck moves, as the values to be restored later.
    const float power = truck.enginePower, brakes = truck.brakePower;
    scene.yard.drive(1);
    // Eight metres past the edge both boxes are well inside, so a second division would already
    // have happened. A result of 0 or less means the truck never got that far.
    ASSERT_GT(scene.yard.runUntil(30, [&] { return scene.travelled() > kSwampStart + 8; }), 0);
    EXPECT_FLOAT_EQ(truck.enginePower, power / 3) << "divided once, though two of its boxes are inside";
    EXPECT_FLOAT_EQ(truck.brakePower, 100);

    ASSERT_GT(scene.yard.runUntil(60, [&] { return scene.travelled() > kSwampStart + kSwampLength + 20; }), 0);
    // A millionth of the power is allowed for rounding, since a float divided by three need not
    // come back to the last digit.
    EXPECT_NEAR(truck.enginePower, power, power * 1e-6f);
    EXPECT_FLOAT_EQ(truck.brakePower, brakes) << "the truck still brakes after the swamp";
}

TEST(CargoSwamp, TheSwampHoldsTheTruckBack) {
    float seconds[2] = {0, 0};
    for (bool withSwamp : {false, true}) {
        SwampYard scene(withSwamp);
        scene.yard.drive(1);
        // The bool picks the slot, 0 for dry and 1 for swamp. Both trucks are timed over the same
        // 70 metres from a standing start.
        seconds[withSwamp] = scene.yard.runUntil(60, [&] { return scene.travelled() > kSwampStart + kSwampLength; });
        ASSERT_GT(seconds[withSwamp], 0) << (withSwamp ? "through the swamp" : "on dry ground");
    }
    EXPECT_GT(seconds[1], seconds[0] * 1.3f) << "dry " << seconds[0] << " s, swamp " << seconds[1] << " s";
}

TEST(CargoSwamp, OtherTagsAndAMultiplierOfZeroLeaveTheEnginePowerAlone) {
    struct Case {
        const char* tag;
        float multiplier;
        bool braked;
    };
    // A foreign tag leaves both values alone. A multiplier of zero, which would make the division
    // endless, skips only the power; the brakes still change to 100.
    for (const Case& c : {Case{"bus", 3, false}, Case{"Player", 0, true}}) {
        SwampYard scene(true);
        scene.yard.truck().tag = c.tag;
        scene.swamp->brakeMultiplier = c.multiplier;
        game::VehicleController2017& truck = scene.yard.controller();
        const float power = truck.enginePower, brakes = truck.brakePower;
        scene.yard.drive(1);
        ASSERT_GT(scene.yard.runUntil(30, [&] { return scene.travelled() > kSwampStart + 8; }), 0) << c.tag;
        // Exact equality, unlike in the first test, because here the power must not be touched at
        // all.
        EXPECT_EQ(truck.enginePower, power) << c.tag;
        EXPECT_EQ(truck.brakePower, c.braked ? 100 : brakes) << c.tag;
        ASSERT_GT(scene.yard.runUntil(60, [&] { return scene.travelled() > kSwampStart + kSwampLength + 20; }), 0) << c.tag;
        EXPECT_EQ(truck.enginePower, power) << c.tag;
        EXPECT_EQ(truck.brakePower, brakes) << c.tag;
    }
}

TEST(CargoSwamp, EveryLevelHasASwampBesideItsWayAndOnNoRoad) {
    namespace cm = game::cargo_map;
    const cm::CargoNetwork network;
    for (size_t level = 0; level < cm::cargoLevels().size(); ++level) {
        const cm::LevelPlan plan = network.plan(level);
        ASSERT_FALSE(plan.swamps.empty()) << cm::cargoLevels()[level].name;
        for (const auto& swamp : plan.swamps) {
            // The direction turned by a quarter: (1, 0) gives (0, -1). With the two axes a road
            // point can be measured in the swamp's own frame.
            const Vec2 along = swamp.direction, across{along.y, -along.x};
            for (const auto& road : network.roads())
                for (const auto& p : road.samples()) {
                    const Vec2 d{p.position.x - swamp.position.x, p.position.z - swamp.position.z};
                    // Samples lie on the middle of the road, so half its width is added to keep
                    // its edges out of the swamp too: for an 8 metre road, 4 metres on every side.
                    const float margin = road.width() / 2;
                    // A point is inside only when it is within both limits; a road passing beside
                    // the swamp meets one of them and is fine.
                    const bool inside = std::abs(glm::dot(d, across)) < cm::kSwampWidth / 2 + margin &&
                                        std::abs(glm::dot(d, along)) < cm::kSwampLength / 2 + margin;
                    ASSERT_FALSE(inside) << cm::cargoLevels()[level].name << ": the swamp lies on " << road.data().name << " at "
                                         << p.distance << " m";
                }
        }
    }
}

} // namespace
