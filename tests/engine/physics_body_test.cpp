#include "physics_fixture.h"

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"

#include <gtest/gtest.h>

using namespace physics_test;

namespace {

TEST(PhysicsBody, FallsUnderGravityAndRestsOnAHeightfield) {
    PhysicsScene scene;
    // A field whose sample (i, j) stands at height 2 + 0.01 * i, so any mix-up of origin,
    // axes or spacing puts the resting height off.
    auto field = std::make_shared<Heightfield>();
    field->resize(41, {40, 0, 40});
    for (int j = 0; j < 41; ++j)
        for (int i = 0; i < 41; ++i) field->at(i, j) = 2 + 0.01f * static_cast<float>(i);
    scene.terrain(field, {-10, 0, -30});
    GameObject& ball = scene.box("crate", {5, 12, -15}, {1, 1, 1}, 10);
    Rigidbody& body = *ball.getComponent<Rigidbody>();

    scene.seconds(0.5f);
    // Free fall: y = 12 - g t² / 2 (Bullet integrates velocity first, so a touch further).
    EXPECT_NEAR(ball.transform().position().y, 12 - 0.5f * 9.81f * 0.25f, 0.15f);
    EXPECT_LT(body.velocity().y, -4.5f);

    scene.seconds(3);
    float groundHeight = 2 + 0.01f * 15; // x = 5 is sample 15
    EXPECT_NEAR(ball.transform().position().y, groundHeight + 0.5f, 0.03f);
    EXPECT_LT(glm::length(body.velocity()), 0.05f);
}

TEST(PhysicsBody, EachShapeRestsAtItsScaledSize) {
    PhysicsScene scene;
    // The ground is a static triangle mesh (a 10 x 10 plane scaled up to 100 x 100).
    GameObject& floor = scene.world.createObject("floor");
    floor.transform().setLocalScale({10, 1, 10});
    floor.addComponent<MeshCollider>().mesh = makePlane();
    struct Case { const char* name; std::function<void(GameObject&)> make; Vec3 scale; float restingHeight; };
    const Case cases[] = {
        {"box", [](GameObject& o) { o.addComponent<BoxCollider>().size = {1, 2, 1}; }, {1, 1, 1}, 1.0f},
        {"scaled box", [](GameObject& o) { o.addComponent<BoxCollider>().size = {1, 2, 1}; }, {2, 0.5f, 2}, 0.5f},
        {"sphere", [](GameObject& o) { o.addComponent<SphereCollider>().radius = 0.5f; }, {2, 2, 2}, 1.0f},
        {"lying capsule", [](GameObject& o) {
             auto& c = o.addComponent<CapsuleCollider>();
             c.radius = 0.3f;
             c.height = 2;
             c.direction = 2;
         }, {1, 1, 1}, 0.3f},
        {"hull of a cube", [](GameObject& o) { o.addComponent<MeshCollider>().mesh = makeCube(); }, {1, 0.5f, 1}, 0.25f},
    };
    std::vector<GameObject*> objects;
    for (size_t i = 0; i < std::size(cases); ++i) {
        GameObject& o = scene.world.createObject(cases[i].name);
        o.transform().setPosition({-20 + 10.0f * static_cast<float>(i), 3, 0});
        o.transform().setLocalScale(cases[i].scale);
        cases[i].make(o);
        o.addComponent<Rigidbody>().mass = 10;
        objects.push_back(&o);
    }
    scene.seconds(3);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NEAR(objects[i]->transform().position().y, cases[i].restingHeight, 0.03f) << cases[i].name;
}

TEST(PhysicsBody, MoreTouchingPairsThanTheContactPoolsHoldAllRest) {
    // The world's contact pools are sized for play (a few hundred pairs); a pile-up beyond them
    // must still collide, with the pairs past the pools taken from the heap.
    PhysicsScene scene;
    scene.ground(120);
    std::vector<GameObject*> crates;
    for (int row = 0; row < 30; ++row)
        for (int column = 0; column < 30; ++column)
            crates.push_back(&scene.box("crate", {-45 + 3.0f * static_cast<float>(column), 1, -45 + 3.0f * static_cast<float>(row)}, {1, 1, 1}, 5));
    scene.seconds(1.5f);
    int resting = 0;
    for (GameObject* crate : crates) resting += std::abs(crate->transform().position().y - 0.5f) < 0.03f;
    EXPECT_EQ(resting, static_cast<int>(crates.size()));
}

TEST(PhysicsBody, KinematicBodyStaysPutUnderLoadAndFollowsItsTransform) {
    PhysicsScene scene;
    scene.ground();
    GameObject& platform = scene.box("platform", {0, 2, 0}, {4, 0.5f, 4}, 100);
    Rigidbody& deck = *platform.getComponent<Rigidbody>();
    deck.isKinematic = true;
    GameObject& load = scene.box("load", {0, 3, 0}, {1, 1, 1}, 2000);

    scene.seconds(2);
    EXPECT_EQ(platform.transform().position(), Vec3(0, 2, 0));
    EXPECT_NEAR(load.transform().position().y, 2.75f, 0.03f);

    // Moved by its transform, it carries the load along.
    for (int i = 0; i < 50; ++i) {
        platform.transform().setPosition(platform.transform().position() + Vec3(0, 0.01f, 0));
        scene.steps(1);
    }
    EXPECT_NEAR(platform.transform().position().y, 2.5f, 1e-4f);
    EXPECT_NEAR(load.transform().position().y, 3.25f, 0.05f);

    // Released, it falls to the ground.
    deck.setKinematic(false);
    scene.seconds(2);
    EXPECT_NEAR(platform.transform().position().y, 0.25f, 0.05f);
}

// A kinematic body sweeping sideways pushes a heavy box out of its way, wherever its collider
// sits from its origin (a gate's leaf hangs off its hinge).
TEST(PhysicsBody, AMovingKinematicBodyPushesWhatItMeetsWithItsColliderOffsetOrNot) {
    for (Vec3 offset : {Vec3{0, 0, 0}, Vec3{0, 0, 3}, Vec3{-3, 0, 0}, Vec3{0, 0, -1}}) {
        SCOPED_TRACE(testing::Message() << offset.x << " " << offset.z);
        PhysicsScene scene;
        scene.ground();
        GameObject& pusher = scene.world.createObject("pusher");
        pusher.transform().setPosition(Vec3{-4, 1, 0} - offset);
        auto& collider = pusher.addComponent<BoxCollider>();
        collider.size = {1, 2, 4};
        collider.center = offset;
        auto& body = pusher.addComponent<Rigidbody>();
        body.mass = 100;
        body.isKinematic = true;
        GameObject& crate = scene.box("crate", {0, 0.75f, 0}, {1.5f, 1.5f, 1.5f}, 14000);
        scene.seconds(0.5f);
        for (int i = 0; i < 120; ++i) { // 1.67 m/s for 2.4 s: its face ends 0.5 m past the crate's middle
            pusher.transform().setPosition(pusher.transform().position() + Vec3(2.0f / 60, 0, 0));
            scene.steps(1);
        }
        EXPECT_GT(crate.transform().position().x, 1.1f) << "the crate was pushed ahead of the face";
    }
}

TEST(PhysicsBody, ForceModesAndDrag) {
    PhysicsScene scene;
    struct Case { ForceMode mode; Vec3 push; Vec3 expectedVelocity; };
    // A 2 kg body in free space, pushed once before one step of 0.02 s.
    const Case cases[] = {
        {ForceMode::Force, {100, 0, 0}, {1, 0, 0}},         // a = 50, v = a dt
        {ForceMode::Acceleration, {100, 0, 0}, {2, 0, 0}},  // v = a dt
        {ForceMode::Impulse, {10, 0, 0}, {5, 0, 0}},        // v = J / m
        {ForceMode::VelocityChange, {0, 0, 3}, {0, 0, 3}},
    };
    std::vector<Rigidbody*> bodies;
    for (size_t i = 0; i < std::size(cases); ++i) {
        GameObject& o = scene.ball("b" + std::to_string(i), {10.0f * static_cast<float>(i), 50, 0}, 0.5f, 2);
        bodies.push_back(o.getComponent<Rigidbody>());
        bodies.back()->useGravity = false;
    }
    scene.steps(1);
    for (size_t i = 0; i < std::size(cases); ++i) bodies[i]->addForce(cases[i].push, cases[i].mode);
    scene.steps(1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        Vec3 v = bodies[i]->velocity();
        EXPECT_NEAR(glm::length(v - cases[i].expectedVelocity), 0, 1e-3f) << "case " << i;
    }

    // Drag: v *= 1 / (1 + drag dt) per step.
    Rigidbody& dragged = *bodies[3];
    dragged.drag = 2;
    scene.steps(10);
    EXPECT_NEAR(dragged.velocity().z, 3 * std::pow(1 / (1 + 2 * 0.02f), 10.0f), 1e-3f);

    // A force off the centre of mass spins the body too.
    Rigidbody& spun = *bodies[0];
    spun.addForceAtPosition({0, 0, 100}, spun.worldCenterOfMass() + Vec3(1, 0, 0));
    scene.steps(1);
    EXPECT_GT(std::abs(spun.angularVelocity().y), 1.0f);
}

TEST(PhysicsBody, CentreOfMassAndScaleShapeTheBody) {
    PhysicsScene scene;
    scene.ground();
    // A 2 x 2 x 2 cube made by scaling a unit box, its centre of mass off to one side.
    GameObject& cube = scene.box("cube", {0, 1.01f, 0}, {1, 1, 1}, 50);
    cube.transform().setLocalScale({2, 2, 2});
    Rigidbody& body = *cube.getComponent<Rigidbody>();
    body.setCenterOfMass({0.5f, 0, 0});
    scene.steps(1);
    EXPECT_NEAR(glm::length(body.worldCenterOfMass() - (cube.transform().position() + Vec3(0.5f, 0, 0))), 0, 1e-4f);
    scene.seconds(2);
    EXPECT_NEAR(cube.transform().position().y, 1.0f, 0.03f);

    // A collider under the body without a body of its own joins it.
    GameObject& arm = *scene.world.createObject("arm", &cube);
    arm.transform().setLocalPosition({0, 0, 1.5f});
    arm.addComponent<SphereCollider>().radius = 0.25f;
    scene.steps(1);
    RaycastHit hit;
    ASSERT_TRUE(scene.physics->raycast({0, 10, 3}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(hit.rigidbody, &body);
    EXPECT_EQ(hit.collider->gameObject().name, "arm");
}

TEST(PhysicsBody, InterpolatedBodyMovesEveryFrame) {
    PhysicsScene scene;
    GameObject& o = scene.ball("glider", {0, 10, 0}, 0.5f, 1);
    Rigidbody& body = *o.getComponent<Rigidbody>();
    body.useGravity = false;
    body.interpolate = true;
    body.setVelocity({0, 0, 3});
    scene.world.runFrames(3, 1.0f / 60);
    float last = o.transform().position().z;
    // At 60 frames a second some frames run no physics step; the drawn pose still advances.
    for (int frame = 0; frame < 30; ++frame) {
        scene.world.frame(1.0f / 60);
        float z = o.transform().position().z;
        EXPECT_GT(z, last) << "frame " << frame;
        EXPECT_NEAR(z - last, 3.0f / 60, 0.02f);
        last = z;
    }
    // The simulated pose is ahead of the drawn one by less than a step.
    EXPECT_GE(body.position().z, last);
    EXPECT_LT(body.position().z - last, 3 * 0.02f + 1e-4f);
}

// Game code teleports an interpolating body (a bus put on its start point): the new pose holds.
TEST(PhysicsBody, InterpolatedBodyKeepsAPosePlacedByGameCode) {
    PhysicsScene scene;
    GameObject& o = scene.ball("glider", {0, 10, 0}, 0.5f, 1);
    Rigidbody& body = *o.getComponent<Rigidbody>();
    body.useGravity = false;
    body.interpolate = true;
    scene.world.runFrames(5, 1.0f / 60);
    o.transform().setPosition({50, 10, 50});
    for (int frame = 0; frame < 10; ++frame) {
        scene.world.frame(1.0f / 60);
        EXPECT_NEAR(glm::distance(o.transform().position(), Vec3(50, 10, 50)), 0.0f, 1e-3f) << "frame " << frame;
    }
    EXPECT_NEAR(glm::distance(body.position(), Vec3(50, 10, 50)), 0.0f, 1e-3f);
}

// Game code places a resting body elsewhere (a crate put back on its pallet), directly or by
// moving the object it hangs under: it is met where it now stands and falls from there.
TEST(PhysicsBody, RestingBodyPlacedByGameCodeIsMetThereAndFalls) {
    for (bool byParent : {false, true}) {
        SCOPED_TRACE(byParent ? "by its parent" : "directly");
        PhysicsScene scene;
        scene.ground();
        GameObject& pallet = scene.world.createObject("pallet");
        GameObject& crate = scene.box("crate", {0, 0.6f, 0}, {1, 1, 1}, 10);
        crate.setParent(&pallet);
        Rigidbody& body = *crate.getComponent<Rigidbody>();
        scene.seconds(3);
        ASSERT_TRUE(body.isSleeping());
        GameObject& moved = byParent ? pallet : crate;
        moved.transform().setPosition(moved.transform().position() + Vec3(20, 1, 0));
        scene.steps(1);
        RaycastHit hit;
        ASSERT_TRUE(scene.physics->raycast({20, 20, 0}, {0, -1, 0}, 40, hit));
        EXPECT_EQ(hit.rigidbody, &body);
        EXPECT_NEAR(hit.point.y, 2, 0.05f);
        scene.seconds(2);
        Vec3 landed = crate.transform().position();
        EXPECT_NEAR(landed.y, 0.5f, 0.02f);
        EXPECT_LT(glm::distance(Vec3(landed.x, 0, landed.z), Vec3(20, 0, 0)), 0.5f);
    }
}

// Bodies at rest stay asleep while others come and go.
TEST(PhysicsBody, SleepingBodiesSleepOnWhileOthersComeAndGo) {
    PhysicsScene scene;
    scene.ground();
    std::vector<Rigidbody*> resting;
    for (int i = 0; i < 3; ++i) resting.push_back(scene.box("crate", {3.0f * static_cast<float>(i), 0.5f, 0}, {1, 1, 1}, 10).getComponent<Rigidbody>());
    scene.seconds(3);
    for (Rigidbody* b : resting) ASSERT_TRUE(b->isSleeping());
    GameObject& ball = scene.ball("ball", {50, 5, 50}, 0.5f, 1);
    scene.steps(2);
    for (Rigidbody* b : resting) EXPECT_TRUE(b->isSleeping()) << "after a body arrived";
    scene.world.destroy(ball);
    scene.steps(2);
    for (Rigidbody* b : resting) EXPECT_TRUE(b->isSleeping()) << "after it left";
}

// Same scene, same inputs: the same trajectory, to the bit.
std::vector<Vec3> trajectory() {
    PhysicsScene scene;
    scene.ground();
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 8; ++i)
        boxes.push_back(&scene.box("box" + std::to_string(i), {0.3f * static_cast<float>(i % 3), 1 + 1.2f * static_cast<float>(i), 0.2f * static_cast<float>(i)}, {1, 1, 1}, 5));
    Vehicle car = makeVehicle(scene, {5, 0.6f, 0});
    car.torque(300);
    car.steer(10);
    std::vector<Vec3> out;
    for (int i = 0; i < 150; ++i) {
        scene.steps(1);
        for (auto* b : boxes) out.push_back(b->transform().position());
        out.push_back(car.root->transform().position());
    }
    return out;
}

TEST(PhysicsBody, SameInputsGiveTheSameTrajectory) {
    auto first = trajectory();
    auto second = trajectory();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "sample " << i;
    // And the scene did move: the stack toppled and the car drove off.
    EXPECT_GT(glm::length(first.back() - Vec3(5, 0.6f, 0)), 1.0f);
}

} // namespace
