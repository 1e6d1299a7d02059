/*
 * Turns JSON text into live objects through the scene loader and checks the physics components
 * that result. One test follows a truck, a hinged trailer and a trigger sphere from their fields
 * to their components and the links between them; the other feeds bad values and expects each to
 * be named in the load report.
 */
#include "physics_fixture.h"

#include "engine/core/SceneLoader.h"
#include "engine/physics/Joints.h"

#include <gtest/gtest.h>

using namespace physics_test;

namespace {

// The wheel sits on a child without a Rigidbody of its own, and the hinge gives its partner by
// object name, so both links must be resolved across objects.
const char* kRig = R"({"objects": [
  {"name": "Truck", "tag": "Player", "position": [0, 1, 0], "components": [
     {"type": "Rigidbody", "fields": {"mass": 4000, "drag": 0.1, "centerOfMass": [0, -0.3, 0.5], "interpolate": true}},
     {"type": "BoxCollider", "fields": {"size": [2, 1, 5], "center": [0, 0.5, 0]}}],
   "children": [
     {"name": "FL", "position": [-0.9, 0, 1.8], "components": [{"type": "WheelCollider", "fields": {
        "radius": 0.45, "suspensionDistance": 0.3, "steerAngle": 5,
        "suspensionSpring": {"spring": 60000, "damper": 6000, "targetPosition": 0.4},
        "sidewaysFriction": {"stiffness": 1.5}}}]}]},
  {"name": "Trailer", "position": [0, 1, -5], "components": [
     {"type": "Rigidbody", "fields": {"mass": 2000}},
     {"type": "CapsuleCollider", "fields": {"radius": 0.5, "height": 4, "direction": 2, "isTrigger": false}},
     {"type": "HingeJoint", "fields": {"connectedBody": "Truck", "anchor": [0, 0, 2.5], "axis": [0, 1, 0], "enableCollision": true}}]},
  {"name": "Gate", "layer": 4, "components": [{"type": "SphereCollider", "fields": {"radius": 2, "isTrigger": true}}]}
]})";

TEST(PhysicsSceneData, ComponentsLoadWithTheirFields) {
    PhysicsScene scene;
    LoadReport report = instantiateData(scene.world, nlohmann::json::parse(kRig), "rig.json", nullptr, nullptr);
    EXPECT_TRUE(report.problems.empty()) << (report.problems.empty() ? "" : report.problems.front());
    // FL is a child and not counted here; the indexes below follow the order of the top-level
    // objects in the JSON.
    ASSERT_EQ(report.roots.size(), 3u);
    auto* truck = report.roots[0]->getComponent<Rigidbody>();
    ASSERT_NE(truck, nullptr);
    EXPECT_EQ(truck->mass, 4000);
    EXPECT_EQ(truck->centerOfMass, Vec3(0, -0.3f, 0.5f));
    EXPECT_TRUE(truck->interpolate);
    auto* wheel = report.roots[0]->findChild("FL")->getComponent<WheelCollider>();
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->suspensionSpring.spring, 60000);
    EXPECT_EQ(wheel->suspensionSpring.targetPosition, 0.4f);
    EXPECT_EQ(wheel->sidewaysFriction.stiffness, 1.5f);
    EXPECT_EQ(wheel->sidewaysFriction.extremumSlip, 0.2f); // keys not given keep their defaults
    EXPECT_EQ(wheel->attachedRigidbody(), truck);
    auto* hinge = report.roots[1]->getComponent<HingeJoint>();
    ASSERT_NE(hinge, nullptr);
    EXPECT_EQ(hinge->connectedBody.get(), truck);
    EXPECT_TRUE(hinge->enableCollision);
    EXPECT_TRUE(report.roots[2]->getComponent<SphereCollider>()->isTrigger);

    // The expected centre of mass is the local offset turned by the body's rotation and added to
    // its position: an unrotated body at height y has it at y - 0.3.
    scene.steps(1);
    // Interpolated, the transform trails the simulation: the body's own pose is the reference.
    EXPECT_NEAR(glm::length(truck->worldCenterOfMass() - (truck->position() + truck->rotation() * Vec3(0, -0.3f, 0.5f))), 0, 1e-4f);
}

TEST(PhysicsSceneData, BadSpringDataIsReported) {
    PhysicsScene scene;
    // Two faults in one component: text where a number belongs, and a key the friction curve does
    // not have. The valid damper must not add a third problem.
    auto data = nlohmann::json::parse(R"({"objects": [{"name": "W", "components": [{"type": "WheelCollider", "fields": {
        "suspensionSpring": {"spring": "stiff", "damper": 1}, "forwardFriction": {"grip": 2}}}]}]})");
    LoadReport report = instantiateData(scene.world, data, "bad.json", nullptr, nullptr);
    ASSERT_EQ(report.problems.size(), 2u);
    // Both fragments must occur in the same message, so a key reported under the wrong field does
    // not pass.
    auto reported = [&](const char* a, const char* b) {
        for (auto& p : report.problems)
            if (p.find(a) != std::string::npos && p.find(b) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(reported("suspensionSpring", "'spring'"));
    EXPECT_TRUE(reported("forwardFriction", "unknown key 'grip'"));
}

} // namespace
