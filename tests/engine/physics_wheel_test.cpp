/*
 * Runs simulated vehicles over flat terrain, a ramp and boxes, and judges the wheels by what they
 * report: ground hit, compression, rpm and world pose. Each test builds its own scene, places a
 * vehicle above the ground and steps the world before it measures, since wheel results come from
 * the simulation and not from setup. Torque, brake and steer are set once and then act over the
 * steps that follow, so the order of set, step and read matters. The expected values are worked
 * out by hand from mass, gravity, wheel radius and suspension settings.
 */
#include "physics_fixture.h"

#include "engine/physics/HingeJoint.h"

#include <gtest/gtest.h>

using namespace physics_test;

namespace {

// Heading in degrees from the forward vector's x and z, so pitch does not disturb it. Forward
// along +z gives 0, along +x gives 90, along -x gives -90. A turn past 180 wraps to the other
// sign.
float yawOf(const GameObject& o) {
    Vec3 f = o.transform().forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

TEST(PhysicsWheel, CarRestsOnItsWheelsWithoutCreeping) {
    PhysicsScene scene;
    GameObject& ground = scene.ground();
    Vehicle car = makeVehicle(scene, {0, 0.6f, 0});
    scene.seconds(2);
    Vec3 settled = car.root->transform().position();
    scene.seconds(2);
    Vec3 later = car.root->transform().position();
    // Two positions taken two seconds apart show a slow creep that a single velocity reading could
    // miss.
    EXPECT_LT(glm::length(later - settled), 1e-3f);
    EXPECT_LT(glm::length(car.body->velocity()), 1e-3f);

    // Every wheel carries about a quarter of the weight, its suspension at the target position.
    for (WheelCollider* w : car.wheels) {
        WheelHit hit;
        ASSERT_TRUE(w->getGroundHit(hit));
        EXPECT_EQ(hit.collider, ground.getComponent<TerrainCollider>());
        // 1500 × 9.81 / 4 is about 3679 N; the 150 N allowance, some 4%, leaves room for uneven
        // load between front and rear.
        EXPECT_NEAR(hit.force, 1500 * 9.81f / 4, 150);
        EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
        EXPECT_NEAR(w->compression(), 0.5f * w->suspensionDistance, 0.02f);
        EXPECT_NEAR(w->rpm(), 0, 0.5f);
        // Wheel centre: suspension extension below the mount, its radius above the ground.
        Vec3 position;
        Quat rotation;
        w->getWorldPose(position, rotation);
        EXPECT_NEAR(position.y, w->radius, 0.01f);
        Vec3 mount = w->transform().position();
        EXPECT_NEAR(mount.y - position.y, w->suspensionDistance - w->compression(), 1e-4f);
    }
}

TEST(PhysicsWheel, MotorTorqueDrivesAndBrakeTorqueStops) {
    PhysicsScene scene;
    scene.ground(400);
    Vehicle car = makeVehicle(scene, {0, 0.6f, -150});
    scene.seconds(1);
    car.torque(400);
    scene.seconds(5);
    // Two driven wheels: 2 × 400 / 0.35 = 2286 N on 1500 kg, less rolling resistance: ≈ 1.4 m/s².
    float speed = car.forwardSpeed();
    // 1.38 × 5 = 6.9 m/s, so anything from 5.9 to 7.9 passes.
    EXPECT_NEAR(speed, 1.38f * 5, 1.0f);
    EXPECT_NEAR(car.root->transform().position().x, 0, 0.05f); // straight on
    // Rolling without slip ties rpm to road speed: 6.9 / 0.35 = 19.7 rad/s, which is about 188
    // rpm. A spinning wheel would read higher, a dragged one lower.
    for (size_t i = 2; i < 4; ++i) EXPECT_NEAR(car.wheels[i]->rpm(), speed / 0.35f * 60 / (2 * 3.14159f), 5) << i;
    Quat turning;
    Vec3 unused;
    car.wheels[2]->getWorldPose(unused, turning);
    Vec3 before = turning * Vec3(0, 1, 0);
    // One step only: the cross product measures the sine of the angle turned, and over many steps
    // the wheel could pass half a turn and flip its sign.
    scene.steps(1);
    car.wheels[2]->getWorldPose(unused, turning);
    // Rolling forward turns the wheel's up towards the front: about +x, the axle.
    EXPECT_GT(glm::dot(glm::cross(before, turning * Vec3(0, 1, 0)), car.root->transform().right()), 0.1f);

    car.torque(0);
    car.brake(1500);
    scene.seconds(3);
    EXPECT_LT(std::abs(car.forwardSpeed()), 0.01f);
    Vec3 stopped = car.root->transform().position();
    scene.seconds(1);
    EXPECT_LT(glm::length(car.root->transform().position() - stopped), 1e-3f);
    for (auto* w : car.wheels) EXPECT_NEAR(w->rpm(), 0, 0.5f);
}

TEST(PhysicsWheel, PositiveSteerTurnsRight) {
    PhysicsScene scene;
    scene.ground(400);
    for (float steer : {15.0f, -15.0f}) {
        // Starts at x = 60 or -60 depending on the steer; the same offset is taken off again when
        // the movement is measured.
        Vehicle car = makeVehicle(scene, {steer * 4, 0.6f, 0});
        car.torque(300);
        car.steer(steer);
        scene.seconds(4);
        float yaw = yawOf(*car.root);
        Vec3 moved = car.root->transform().position() - Vec3(steer * 4, 0.6f, 0);
        // The product is positive only when yaw and steer share a sign, so one bound serves both
        // turns: a yaw of -25 with a steer of -15 gives 375, above the 300 needed.
        EXPECT_GT(yaw * steer, 20 * 15) << "steer " << steer; // turned at least 20° the same way
        EXPECT_GT(moved.x * steer, 1 * 15) << "steer " << steer;
        EXPECT_GT(moved.z, 1);
        // Both cars use one scene, so the first is destroyed and the world stepped once before the
        // next is built.
        scene.world.destroy(*car.root);
        scene.steps(1);
    }
}

TEST(PhysicsWheel, WheelInTheAirHasNoGroundHitAndHangsFullyExtended) {
    PhysicsScene scene;
    scene.ground();
    Vehicle car = makeVehicle(scene, {0, 3, 0});
    // Two steps are enough for the wheels to be evaluated but far too short for a fall from 3 m to
    // reach the ground.
    scene.steps(2);
    for (auto* w : car.wheels) {
        WheelHit hit;
        EXPECT_FALSE(w->isGrounded());
        EXPECT_FALSE(w->getGroundHit(hit));
        Vec3 position;
        Quat rotation;
        w->getWorldPose(position, rotation);
        EXPECT_NEAR(w->transform().position().y - position.y, w->suspensionDistance, 1e-4f);
    }
    // Spun in the air by its motor, the wheel speeds up.
    car.wheels[2]->motorTorque = 50;
    scene.steps(5);
    EXPECT_GT(car.wheels[2]->rpm(), 10);
    scene.seconds(2);
    for (auto* w : car.wheels) EXPECT_TRUE(w->isGrounded());
}

TEST(PhysicsWheel, SixWheelTruckDrivesStraight) {
    PhysicsScene scene;
    scene.ground(400);
    Vehicle truck = makeVehicle(scene, {0, 0.6f, -150}, 3, 8000, 5);
    ASSERT_EQ(truck.wheels.size(), 6u);
    for (auto* w : truck.wheels) w->suspensionSpring = {120000, 12000, 0.5f};
    scene.seconds(1);
    truck.torque(2000, 2);
    scene.seconds(6);
    Vec3 p = truck.root->transform().position();
    // The truck started at z = -150, so adding 150 gives the distance driven.
    EXPECT_GT(p.z + 150, 10);
    EXPECT_NEAR(p.x, 0, 0.1f);
    EXPECT_NEAR(yawOf(*truck.root), 0, 0.5f);
    for (auto* w : truck.wheels) EXPECT_TRUE(w->isGrounded());
}

TEST(PhysicsWheel, BrakesHoldTheCarOnASlope) {
    PhysicsScene scene;
    // A 10° ramp rising along z.
    auto field = std::make_shared<Heightfield>();
    // 21 samples across 100 m lie 5 m apart, hence the 5 × j in the height of row j.
    field->resize(21, {100, 0, 100});
    for (int j = 0; j < 21; ++j)
        for (int i = 0; i < 21; ++i) field->at(i, j) = std::tan(glm::radians(10.0f)) * 5.0f * static_cast<float>(j);
    scene.terrain(field, {-50, 0, -50});
    // The field begins at z = -50, so z = 0 lies 50 m up the ramp, at a height of about 8.8 m.
    float h = std::tan(glm::radians(10.0f)) * 50;
    Vehicle car = makeVehicle(scene, {0, h + 0.6f, 0});
    // A negative pitch lifts the nose, which lays the car parallel to the ramp so that its wheels
    // meet it together.
    car.root->transform().setEulerAngles({-10, 0, 0});
    car.brake(800);
    scene.seconds(3);
    Vec3 held = car.root->transform().position();
    scene.seconds(2);
    EXPECT_LT(glm::length(car.root->transform().position() - held), 2e-3f);

    // Brakes off, it rolls down.
    car.brake(0);
    scene.seconds(2);
    EXPECT_LT(car.root->transform().position().z, held.z - 1);
}

// A trailer's wheels all stand behind its centre of mass; its nose hangs on the truck's hitch.
// Resting, each wheel carries its part at the target compression and the trailer stands level.
TEST(PhysicsWheel, TrailerRestsLevelOnItsWheelsAndItsHitch) {
    PhysicsScene scene;
    scene.ground(400);
    Vehicle truck = makeVehicle(scene, {0, 0.6f, 0}, 3, 8000, 5);
    for (auto* w : truck.wheels) w->suspensionSpring = {150000, 15000, 0.5f};
    GameObject& trailer = scene.box("trailer", {0, 0.6f, -6.3f}, {1.8f, 1, 8}, 6000);
    // Lifts the 1 m high box so that its underside is 0.3 m above the trailer's origin, where the
    // wheels are mounted. The wheels then carry the load, not the box.
    trailer.getComponent<BoxCollider>()->center = {0, 0.8f, 0};
    std::vector<WheelCollider*> wheels;
    for (float z : {-1.5f, -2.7f})
        for (float x : {-0.8f, 0.8f}) {
            auto& w = trailer.addComponent<WheelCollider>();
            w.center = {x, 0, z};
            w.radius = 0.35f;
            w.suspensionDistance = 0.25f;
            w.suspensionSpring = {150000, 15000, 0.5f};
            wheels.push_back(&w);
        }
    auto& hitch = trailer.addComponent<HingeJoint>();
    hitch.connectedBody = truck.body;
    // In world terms z = -6.3 + 4.3 = -2 and y = 0.9, just ahead of the box's front face at z =
    // -2.3.
    hitch.anchor = {0, 0.3f, 4.3f};
    hitch.axis = {0, 1, 0};
    scene.seconds(3);
    for (size_t i = 0; i < wheels.size(); ++i) {
        EXPECT_TRUE(wheels[i]->isGrounded()) << "wheel " << i;
        EXPECT_NEAR(wheels[i]->compression(), 0.125f, 0.01f) << "wheel " << i;
    }
    float pitch = trailer.transform().eulerAngles().x;
    // Euler angles may come back as 0 to 360; a pitch of 359.8 has to count as -0.2 to be compared
    // with level.
    EXPECT_NEAR(pitch > 180 ? pitch - 360 : pitch, 0, 0.5f);
    for (auto* w : truck.wheels) EXPECT_TRUE(w->isGrounded());
}

// The ground under a resting car goes at once (a crate it stood on, destroyed): its wheels hold
// nothing of it, their ground hit reads as absent, and the world steps on.
TEST(PhysicsWheel, GroundDestroyedUnderAWheelLeavesNoHitBehind) {
    for (float crateMass : {0.0f, 400.0f}) {
        SCOPED_TRACE(crateMass > 0 ? "crate with a body" : "static crate");
        PhysicsScene scene;
        GameObject& floor = scene.ground();
        GameObject& crate = scene.box("crate", {0, 0.5f, 0}, {6, 1, 8}, crateMass);
        // The crate's top is at 1 m, so 1.6 is the same 0.6 m start height used on bare ground.
        Vehicle car = makeVehicle(scene, {0, 1.6f, 0});
        scene.seconds(1);
        WheelHit hit;
        ASSERT_TRUE(car.wheels[0]->getGroundHit(hit));
        ASSERT_EQ(hit.collider, crate.getComponent<BoxCollider>());
        // No step runs between the destruction and the checks below, so the wheels must drop the
        // collider at once. A hit kept until the next step would still point at the destroyed
        // crate.
        scene.world.destroyImmediate(crate);
        for (WheelCollider* w : car.wheels) {
            EXPECT_FALSE(w->isGrounded());
            if (w->getGroundHit(hit)) ADD_FAILURE() << "still on '" << hit.collider->gameObject().name << "'";
        }
        scene.steps(1);
        for (WheelCollider* w : car.wheels) EXPECT_FALSE(w->getGroundHit(hit)); // falling
        scene.seconds(2);
        ASSERT_TRUE(car.wheels[0]->getGroundHit(hit));
        EXPECT_EQ(hit.collider, floor.getComponent<TerrainCollider>());
    }
}

// A car on one huge flat box (a common test ground) stands level and drives straight.
TEST(PhysicsWheel, CarStandsLevelAndDrivesStraightOnAHugeBox) {
    PhysicsScene scene;
    // Centred half a metre down and 1 m thick, so its top face is at y = 0.
    scene.box("ground", {0, -0.5f, 0}, {4000, 1, 4000});
    Vehicle car = makeVehicle(scene, {0, 0.6f, 0});
    scene.seconds(2);
    Vec3 euler = car.root->transform().eulerAngles();
    auto signedAngle = [](float a) { return a > 180 ? a - 360 : a; };
    EXPECT_NEAR(signedAngle(euler.x), 0, 0.5f);
    EXPECT_NEAR(signedAngle(euler.z), 0, 0.5f);
    car.torque(400);
    scene.seconds(6);
    Vec3 p = car.root->transform().position();
    // At about 1.38 m/s² six seconds cover roughly 25 m; 15 leaves a wide margin.
    EXPECT_GT(p.z, 15);
    EXPECT_NEAR(p.x, 0, 0.5f);
    EXPECT_NEAR(signedAngle(car.root->transform().eulerAngles().z), 0, 1.0f);
}

} // namespace
