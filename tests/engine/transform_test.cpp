/*
 * Checks the rotation conventions, the conversion between local and world space, and the change
 * count of Transform. The first two tests work on the conversion functions alone, the others on
 * objects in a World. The expected vectors follow from one convention: forward is +z, and a
 * positive yaw turns it towards +x.
 */
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <functional>

using namespace engine;

namespace {

void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Transform, EulerConventionAppliesZThenXThenY) {
    // Positive yaw turns +z towards +x; positive pitch points forward down.
    struct Case { Vec3 euler; Vec3 forward; Vec3 right; };
    // In the last row pitch 30 tilts forward to (0, -0.5, 0.866), and yaw 90 then turns its z part
    // to +x, giving (0.866, -0.5, 0).
    const Case cases[] = {
        {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, -90, 0}, {-1, 0, 0}, {0, 0, 1}},
        {{90, 0, 0}, {0, -1, 0}, {1, 0, 0}},
        {{0, 0, 90}, {0, 0, 1}, {0, 1, 0}},
        // z first, then x, then y: roll leaves forward alone, pitch then yaw move it.
        {{30, 90, 45}, {std::cos(glm::radians(30.f)), -std::sin(glm::radians(30.f)), 0}, {0, 0, 0}},
    };
    for (auto& c : cases) {
        Quat q = eulerToQuat(c.euler);
        expectNear(forwardOf(q), c.forward);
        // A right vector of zero marks a row that checks forward only.
        if (c.right != Vec3(0)) expectNear(rightOf(q), c.right);
    }
}

TEST(Transform, EulerReadBackLiesIn0To360AndRoundTrips) {
    const Vec3 cases[] = {{0, 378.291f, 0}, {0, -90, 0}, {-1.168f, 348.667f, -0.013f}, {10, 20, 30}, {0, -52.32f, -0.013f}};
    for (auto& e : cases) {
        Vec3 back = quatToEuler(eulerToQuat(e));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        Quat a = eulerToQuat(e), b = eulerToQuat(back);
        // A quaternion and its negative are the same rotation, so the angles may come back with
        // the sign flipped; the absolute dot product is 1 in both cases.
        EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
    }
    // Whole turns are removed: 378.291 - 360 = 18.291, and below -90 + 360 = 270.
    EXPECT_NEAR(quatToEuler(eulerToQuat({0, 378.291f, 0})).y, 18.291f, 1e-3f);
    EXPECT_NEAR(quatToEuler(eulerToQuat({0, -90, 0})).y, 270.0f, 1e-3f);
}

TEST(Transform, ChildFollowsParentAndConvertsSpaces) {
    World world;
    GameObject& parent = world.createObject("parent");
    GameObject& child = *world.createObject("child", &parent);
    parent.transform().setPosition({10, 0, 0});
    parent.transform().setEulerAngles({0, 90, 0});
    parent.transform().setLocalScale({2, 2, 2});
    child.transform().setLocalPosition({0, 0, 1});
    // Scale, then rotation, then translation of the parent: (0, 0, 1) becomes (0, 0, 2), yaw 90
    // turns it to (2, 0, 0), and adding (10, 0, 0) gives (12, 0, 0).
    expectNear(child.transform().position(), {12, 0, 0});
    expectNear(parent.transform().inverseTransformPoint({12, 0, 0}), {0, 0, 1});
    expectNear(child.transform().forward(), {1, 0, 0});

    // A world position set on a child has to be converted through the parent's scale and rotation
    // to read back unchanged.
    child.transform().setPosition({10, 5, 0});
    expectNear(child.transform().position(), {10, 5, 0});
    child.setParent(nullptr);
    expectNear(child.transform().position(), {10, 5, 0}); // world pose stays
}

TEST(Transform, LookAtAndRotateAround) {
    World world;
    GameObject& o = world.createObject("o");
    o.transform().lookAt({5, 0, 0});
    expectNear(o.transform().forward(), {1, 0, 0});
    o.transform().setPosition({1, 0, 0});
    o.transform().rotateAround({0, 0, 0}, {0, 1, 0}, 90);
    // Yaw 90 takes +x to -z. Position and facing both started along +x, so both end at (0, 0, -1).
    expectNear(o.transform().position(), {0, 0, -1});
    expectNear(o.transform().forward(), {0, 0, -1});
}

// Systems keeping a copy of the pose learn of a move from the change count alone.
TEST(Transform, EveryWriteCountsAndReadsDoNot) {
    World world;
    GameObject& parent = world.createObject("parent");
    GameObject& o = world.createObject("o");
    o.setParent(&parent);
    parent.transform().setPosition({1, 2, 3});
    struct Case {
        const char* name;
        std::function<void(Transform&)> write;
    };
    // A new way to write the pose needs a row here, as a write that does not count would leave
    // stale copies in other systems.
    const Case cases[] = {
        {"local position", [](Transform& t) { t.setLocalPosition({1, 0, 0}); }},
        {"local rotation", [](Transform& t) { t.setLocalRotation(angleAxis(10, {0, 1, 0})); }},
        {"local scale", [](Transform& t) { t.setLocalScale({2, 2, 2}); }},
        {"local euler angles", [](Transform& t) { t.setLocalEulerAngles({0, 30, 0}); }},
        {"position", [](Transform& t) { t.setPosition({4, 5, 6}); }},
        {"rotation", [](Transform& t) { t.setRotation(angleAxis(20, {1, 0, 0})); }},
        {"euler angles", [](Transform& t) { t.setEulerAngles({10, 0, 0}); }},
        {"translate", [](Transform& t) { t.translate({0, 1, 0}); }},
        {"rotate", [](Transform& t) { t.rotate({0, 15, 0}); }},
        {"rotate in world space", [](Transform& t) { t.rotate({0, 15, 0}, true); }},
        {"rotate around", [](Transform& t) { t.rotateAround({0, 0, 0}, {0, 1, 0}, 45); }},
        {"look at", [](Transform& t) { t.lookAt({0, 0, 50}); }},
    };
    Transform& t = o.transform();
    for (const Case& c : cases) {
        uint64_t before = t.changeCount();
        c.write(t);
        // Asks for more and not for exactly one more, because a single call may write more than
        // once.
        EXPECT_GT(t.changeCount(), before) << c.name;
        before = t.changeCount();
        (void)t.position();
        (void)t.rotation();
        (void)t.localToWorld();
        (void)t.eulerAngles();
        EXPECT_EQ(t.changeCount(), before) << c.name << ", then read";
    }
}

} // namespace
