#include "physics_fixture.h"

#include "engine/core/Log.h"
#include "engine/physics/Joints.h"

#include <gtest/gtest.h>

using namespace physics_test;

namespace {

struct Hitch {
    PhysicsScene scene;
    GameObject* truck = nullptr;
    GameObject* trailer = nullptr;
    HingeJoint* joint = nullptr;
    ContactLog* trailerLog = nullptr;

    // Truck in front (z > 0), trailer behind; the trailer's nose reaches `overlap` metres
    // into the truck's tail, where the hitch sits.
    explicit Hitch(float overlap) {
        scene.ground(400);
        truck = &scene.box("truck", {0, 0.6f, 2.5f}, {2, 1, 4}, 3000);
        trailer = &scene.box("trailer", {0, 0.6f, -1.5f + overlap}, {2, 1, 4}, 1500);
        joint = &trailer->addComponent<HingeJoint>();
        joint->connectedBody = truck->getComponent<Rigidbody>();
        joint->anchor = {0, 0, 2};
        joint->axis = {0, 1, 0};
        trailerLog = &trailer->addComponent<ContactLog>();
    }
    Vec3 hitchOnTrailer() const { return trailer->transform().transformPoint(joint->anchor); }
    Vec3 hitchOnTruck() const { return truck->transform().transformPoint({0, 0, -2}); }
    int count(const std::string& what, const std::string& other) const {
        int n = 0;
        for (auto& e : trailerLog->entries) n += e.what == what && e.other == other;
        return n;
    }
};

TEST(PhysicsJoint, HingeKeepsTheTrailerHitched) {
    Hitch h(0);
    Rigidbody& truck = *h.truck->getComponent<Rigidbody>();
    h.scene.seconds(0.5f);
    for (int i = 0; i < 150; ++i) {
        truck.addForce({3000, 0, 30000}); // forward and a little to the side: the trailer swings
        h.scene.steps(1);
    }
    EXPECT_GT(h.trailer->transform().position().z, 5.0f);
    EXPECT_LT(glm::length(h.hitchOnTrailer() - h.hitchOnTruck()), 0.05f);
}

TEST(PhysicsJoint, CollisionSwitchBetweenConnectedBodies) {
    Hitch h(0.3f); // the bodies overlap at the hitch
    h.scene.seconds(0.5f);
    EXPECT_EQ(h.count("hit", "ground"), 1);
    EXPECT_EQ(h.count("hit", "truck"), 0);
    Vec3 before = h.trailer->transform().position();

    h.joint->setEnableCollision(true);
    h.scene.seconds(0.5f);
    EXPECT_EQ(h.count("hit", "truck"), 1);
    // Pushed apart against the joint: the pair moved.
    EXPECT_GT(glm::length(h.trailer->transform().position() - before), 1e-3f);

    h.joint->setEnableCollision(false);
    h.scene.seconds(0.5f);
    EXPECT_EQ(h.count("part", "truck"), 1);
}

TEST(PhysicsJoint, FixedJointToTheWorldHoldsAndBreaksPastItsForce) {
    PhysicsScene scene;
    GameObject& sign = scene.box("sign", {0, 5, 0}, {1, 1, 1}, 10);
    auto& joint = sign.addComponent<FixedJoint>();
    joint.breakForce = 500;
    scene.seconds(1);
    EXPECT_NEAR(glm::length(sign.transform().position() - Vec3(0, 5, 0)), 0, 0.01f);
    EXPECT_FALSE(joint.isBroken());

    auto held = joint.shared_from_this(); // readable after the world lets go of it
    LogCapture log;
    sign.getComponent<Rigidbody>()->addForce({0, 0, 40000});
    scene.steps(1);
    EXPECT_TRUE(joint.isBroken());
    EXPECT_TRUE(joint.isDestroyed()); // a broken joint is destroyed at the end of the frame
    EXPECT_EQ(sign.getComponent<FixedJoint>(), nullptr);
    EXPECT_EQ(log.count("joint on 'sign' broke"), 1u);
    scene.seconds(1);
    EXPECT_LT(sign.transform().position().y, 3.0f);
}

} // namespace
