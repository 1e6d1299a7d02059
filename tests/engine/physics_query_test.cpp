/*
 * Places boxes and terrain in a small scene, runs one physics step, then casts rays and segments
 * and checks the collider, body, point and distance they report. Every change to a scene is
 * followed by a step before the next query, so the queries see the new state.
 */
#include "physics_fixture.h"

#include <gtest/gtest.h>

using namespace physics_test;

namespace {

TEST(PhysicsQuery, LineTestHitsAWallAndMissesOnceItIsGone) {
    PhysicsScene scene;
    GameObject& wall = scene.box("wall", {0, 1, 10}, {6, 2, 0.5f});
    wall.tag = "wall";
    scene.steps(1);
    RaycastHit hit;
    ASSERT_TRUE(scene.physics->linecast({0, 1, 0}, {0, 1, 20}, hit));
    EXPECT_EQ(hit.collider, wall.getComponent<BoxCollider>());
    EXPECT_EQ(hit.gameObject(), &wall);
    EXPECT_EQ(hit.rigidbody, nullptr);
    // The wall is 0.5 thick and centred at z = 10, so its near face lies at 10 - 0.25 = 9.75.
    EXPECT_NEAR(hit.distance, 9.75f, 1e-3f);
    EXPECT_NEAR(glm::length(hit.point - Vec3(0, 1, 9.75f)), 0, 1e-3f);
    EXPECT_NEAR(glm::length(hit.normal - Vec3(0, 0, -1)), 0, 1e-4f);
    // Too short to reach, or pointing away: no hit.
    EXPECT_FALSE(scene.physics->linecast({0, 1, 0}, {0, 1, 9}));
    EXPECT_FALSE(scene.physics->raycast({0, 1, 0}, {0, 0, -1}, 100));
    EXPECT_TRUE(linecast(scene.world, {0, 1, 0}, {0, 1, 20}));

    // Moved by game code (a gate swinging open), the static wall is met where it now stands.
    wall.transform().setPosition({0, 1, 15});
    scene.steps(1);
    ASSERT_TRUE(scene.physics->linecast({0, 1, 0}, {0, 1, 20}, hit));
    EXPECT_NEAR(hit.distance, 14.75f, 1e-3f);

    scene.world.destroy(wall);
    scene.steps(1);
    EXPECT_FALSE(scene.physics->linecast({0, 1, 0}, {0, 1, 20}, hit));
}

TEST(PhysicsQuery, LayerMaskAndTriggersDecideWhatARayMeets) {
    PhysicsScene scene;
    GameObject& near = scene.box("glass", {0, 0, 5}, {4, 4, 0.2f});
    near.layer = kIgnoreRaycastLayer;
    GameObject& zone = scene.box("zone", {0, 0, 8}, {4, 4, 1}, 0, true);
    GameObject& crate = scene.box("crate", {0, 0, 12}, {1, 1, 1}, 5);
    crate.getComponent<Rigidbody>()->useGravity = false;
    crate.layer = 8;
    scene.steps(1);
    struct Case { int mask; bool triggers; const GameObject* expected; };
    // The default mask lets the ray through the glass; it then meets the zone if triggers count,
    // else the crate. All layers make the glass the nearest hit, and clearing bit 8 drops the
    // crate, leaving nothing.
    const Case cases[] = {
        {kDefaultRaycastLayers, false, &crate},
        {kDefaultRaycastLayers, true, &zone},
        {kAllLayers, false, &near},
        {~(1 << 8) & kDefaultRaycastLayers, false, nullptr},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        bool found = scene.physics->raycast({0, 0, 0}, {0, 0, 2}, 100, hit, c.mask, c.triggers);
        EXPECT_EQ(found ? hit.gameObject() : nullptr, c.expected) << "mask " << c.mask << " triggers " << c.triggers;
    }
    RaycastHit hit;
    ASSERT_TRUE(scene.physics->raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.rigidbody, crate.getComponent<Rigidbody>());
}

TEST(PhysicsQuery, RayFindsHeightfieldSamplesWhereTheyBelong) {
    PhysicsScene scene;
    auto field = std::make_shared<Heightfield>();
    field->resize(11, {20, 0, 40}); // 2 m apart in x, 4 m in z
    // This sample stands at x = 100 + 3 * 2 = 106, z = 200 + 7 * 4 = 228, its top at 1 + 5 = 6.
    // With the axes swapped, the first ray would find 1.
    field->at(3, 7) = 5;
    scene.terrain(field, {100, 1, 200});
    scene.steps(1);
    RaycastHit hit;
    ASSERT_TRUE(scene.physics->raycast({106, 50, 228}, {0, -1, 0}, 100, hit));
    EXPECT_NEAR(hit.point.y, 6, 1e-3f);
    // Two samples further along x the field is flat, so only the base height remains.
    ASSERT_TRUE(scene.physics->raycast({110, 50, 228}, {0, -1, 0}, 100, hit));
    EXPECT_NEAR(hit.point.y, 1, 1e-3f);
}

} // namespace
