#include "physics_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace physics_test;

namespace {

// Moves a kinematic body by its transform every fixed step.
class Mover : public Component {
public:
    Vec3 perStep{0, 0, 0};
    void fixedUpdate() override { transform().setPosition(transform().position() + perStep); }
};

// Each pair is reported at most once per step: an object hears of one partner at most as often
// per step as it has colliders touching it.
void expectOncePerStep(const ContactLog& log, int collidersPerPartner = 1) {
    std::map<std::tuple<std::string, std::string, uint64_t>, int> seen;
    for (auto& e : log.entries) {
        int times = ++seen[std::make_tuple(e.what, e.other, e.step)];
        EXPECT_LE(times, collidersPerPartner) << e.what << " from " << e.other << " in step " << e.step;
    }
}

enum class Passer { Dynamic, Kinematic, TwoColliders };

TEST(PhysicsTrigger, EnterStayExitForABodyPassingThrough) {
    struct Case { Passer passer; int pairs; };
    const Case cases[] = {{Passer::Dynamic, 1}, {Passer::Kinematic, 1}, {Passer::TwoColliders, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.passer));
        PhysicsScene scene;
        GameObject& volume = scene.box("volume", {0, 0, 0}, {2, 2, 2}, 0, true);
        volume.tag = "pickluggage";
        auto& volumeLog = volume.addComponent<ContactLog>();

        GameObject& passer = scene.world.createObject("passer");
        passer.transform().setPosition({0, 0, -4});
        auto& body = passer.addComponent<Rigidbody>();
        body.useGravity = false;
        if (c.passer == Passer::TwoColliders) {
            for (float x : {-0.5f, 0.5f}) {
                GameObject& part = *scene.world.createObject(x < 0 ? "left" : "right", &passer);
                part.transform().setLocalPosition({x, 0, 0});
                part.addComponent<BoxCollider>().size = {0.4f, 0.4f, 0.4f};
            }
        } else {
            passer.addComponent<SphereCollider>().radius = 0.3f;
        }
        auto& passerLog = passer.addComponent<ContactLog>();
        if (c.passer == Passer::Kinematic) {
            body.isKinematic = true;
            passer.addComponent<Mover>().perStep = {0, 0, 0.1f};
        } else {
            body.setVelocity({0, 0, 5});
        }

        scene.seconds(2); // 8 m at 5 m/s: in and out again
        EXPECT_EQ(volumeLog.count("enter"), c.pairs);
        EXPECT_EQ(volumeLog.count("exit"), c.pairs);
        EXPECT_EQ(passerLog.count("enter"), c.pairs);
        EXPECT_EQ(passerLog.count("exit"), c.pairs);
        // Inside for about (2 + 0.6) / 0.1 steps: a stay in each but the first.
        EXPECT_NEAR(volumeLog.count("stay"), c.pairs * 25, c.pairs * 5);
        EXPECT_EQ(volumeLog.count("stay"), passerLog.count("stay"));
        expectOncePerStep(volumeLog);
        expectOncePerStep(passerLog, c.pairs);
        // The other side's object (and so its tag) reaches the callback.
        ASSERT_FALSE(passerLog.entries.empty());
        EXPECT_EQ(passerLog.entries.front().other, "volume");
    }
}

TEST(PhysicsTrigger, BusHeldKinematicInsideAVolumeDoesNotEnterAgain) {
    PhysicsScene scene;
    scene.ground();
    GameObject& volume = scene.box("drop", {0, 1, 0}, {4, 2, 4}, 0, true);
    volume.tag = "dropluggage";
    // A bus on wheel colliders, driving into the volume under its own power.
    Vehicle bus = makeVehicle(scene, {0, 0.6f, -9});
    bus.root->tag = "bus";
    scene.seconds(0.5f);
    bus.torque(300);
    auto& log = bus.root->addComponent<ContactLog>();
    // As the route game does: hold the bus still on entering.
    log.onEnter = [&](Collider& other) {
        if (other.gameObject().compareTag("dropluggage")) bus.body->setKinematic(true);
    };

    scene.seconds(6);
    ASSERT_EQ(log.count("enter"), 1);
    EXPECT_EQ(log.entries.front().other, "drop");
    Vec3 held = bus.root->transform().position();
    EXPECT_LT(held.z, 0.0f);
    int staysBefore = log.count("stay");
    scene.seconds(1);
    EXPECT_EQ(log.count("enter"), 1);
    EXPECT_EQ(log.count("exit"), 0);
    EXPECT_EQ(log.count("stay") - staysBefore, 50);
    EXPECT_EQ(bus.root->transform().position(), held);

    // Released, it drives on and leaves once.
    bus.body->setKinematic(false);
    scene.seconds(5);
    EXPECT_GT(bus.root->transform().position().z, 5.0f);
    EXPECT_EQ(log.count("enter"), 1);
    EXPECT_EQ(log.count("exit"), 1);
    expectOncePerStep(log);
}

TEST(PhysicsTrigger, DeactivatedVolumeStopsReportingAtOnce) {
    PhysicsScene scene;
    GameObject& volume = scene.box("pick", {0, 0, 0}, {2, 2, 2}, 0, true);
    volume.tag = "pickluggage";
    auto& volumeLog = volume.addComponent<ContactLog>();
    // Two colliders enter in the same step; the first enter deactivates the volume.
    GameObject& bus = scene.world.createObject("bus");
    bus.transform().setPosition({0, 0, -3});
    for (float x : {-0.4f, 0.4f}) {
        GameObject& part = *scene.world.createObject("part", &bus);
        part.transform().setLocalPosition({x, 0, 0});
        part.addComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
    }
    auto& rb = bus.addComponent<Rigidbody>();
    rb.useGravity = false;
    rb.setVelocity({0, 0, 5});
    auto& busLog = bus.addComponent<ContactLog>();
    busLog.onEnter = [](Collider& other) {
        if (other.gameObject().compareTag("pickluggage")) other.gameObject().setActive(false);
    };

    scene.seconds(2);
    EXPECT_EQ(busLog.count("enter"), 1);
    EXPECT_EQ(busLog.count("stay") + busLog.count("exit"), 0);
    // Told at most of the pair that deactivated it, and of nothing after.
    EXPECT_LE(volumeLog.count("enter"), 1);
    EXPECT_EQ(volumeLog.count("stay") + volumeLog.count("exit"), 0);
    EXPECT_GT(bus.transform().position().z, 4.0f);

    // Active again with the bus far away: it reports again when something comes through.
    busLog.onEnter = nullptr;
    volume.setActive(true);
    rb.setVelocity({0, 0, -5});
    scene.seconds(2);
    EXPECT_EQ(busLog.count("enter"), 3);
    EXPECT_EQ(busLog.count("exit"), 2);
}

TEST(PhysicsTrigger, KinematicVolumeMeetsDynamicBodiesAndStaticOnesMeetNothing) {
    PhysicsScene scene;
    scene.ground();
    // A kinematic volume carried over a resting crate, and a static volume on the ground.
    GameObject& carrier = scene.world.createObject("carrier");
    carrier.transform().setPosition({0, 0.45f, -4}); // dips into the ground
    carrier.addComponent<Rigidbody>().isKinematic = true;
    carrier.addComponent<BoxCollider>().isTrigger = true;
    carrier.addComponent<Mover>().perStep = {0, 0, 0.1f};
    auto& carrierLog = carrier.addComponent<ContactLog>();
    scene.box("crate", {0, 0.5f, 0}, {1, 1, 1}, 20);
    GameObject& pad = scene.box("pad", {20, 0.5f, 0}, {2, 1, 2}, 0, true);
    auto& padLog = pad.addComponent<ContactLog>();

    scene.seconds(2);
    std::set<std::string> met;
    for (auto& e : carrierLog.entries)
        if (e.what == "enter") met.insert(e.other);
    // The crate, and the ground the carrier skims (a trigger on a body meets static colliders).
    EXPECT_EQ(met, (std::set<std::string>{"crate", "ground"}));
    EXPECT_EQ(padLog.entries.size(), 0u); // static against static: never
}

TEST(PhysicsCollision, EnterAndExitReachBothSidesWithImpactData) {
    PhysicsScene scene;
    GameObject& ground = scene.ground();
    auto& groundLog = ground.addComponent<ContactLog>();
    GameObject& crate = scene.box("crate", {0, 5.5f, 0}, {1, 1, 1}, 10);
    auto& crateLog = crate.addComponent<ContactLog>();
    Rigidbody& rb = *crate.getComponent<Rigidbody>();

    scene.seconds(2);
    ASSERT_EQ(crateLog.count("hit"), 1);
    ASSERT_EQ(groundLog.count("hit"), 1);
    const Collision& hit = crateLog.collisions.front();
    EXPECT_EQ(hit.gameObject, &ground);
    EXPECT_EQ(hit.rigidbody, nullptr);
    // Dropped 5 m: about sqrt(2 g h) = 9.9 m/s, the ground rising towards the crate.
    EXPECT_NEAR(hit.relativeVelocity.y, 9.9f, 0.4f);
    ASSERT_FALSE(hit.contacts.empty());
    EXPECT_NEAR(hit.contacts.front().normal.y, 1, 1e-3f); // away from the ground
    EXPECT_NEAR(hit.contacts.front().point.y, 0, 0.05f);
    EXPECT_GT(hit.impulse.y, 0);
    const Collision& seen = groundLog.collisions.front();
    EXPECT_EQ(seen.rigidbody, &rb);
    EXPECT_NEAR(seen.contacts.front().normal.y, -1, 1e-3f);
    EXPECT_EQ(crateLog.count("part"), 0);

    rb.setVelocity({0, 6, 0});
    scene.seconds(0.5f);
    EXPECT_EQ(crateLog.count("part"), 1);
    EXPECT_EQ(groundLog.count("part"), 1);
}

TEST(PhysicsCollision, LayerMatrixKeepsLayersApart) {
    PhysicsScene scene;
    scene.ground();
    GameObject& ghost = scene.box("ghost", {0, 3, 0}, {1, 1, 1}, 5);
    ghost.layer = 9;
    GameObject& volume = scene.box("volume", {0, 1, 0}, {3, 1, 3}, 0, true);
    auto& volumeLog = volume.addComponent<ContactLog>();
    scene.physics->ignoreLayerCollision(9, 0);
    EXPECT_TRUE(scene.physics->getIgnoreLayerCollision(0, 9));
    scene.seconds(1.5f);
    EXPECT_LT(ghost.transform().position().y, -1.0f); // fell through the ground
    EXPECT_EQ(volumeLog.entries.size(), 0u);

    scene.physics->ignoreLayerCollision(9, 0, false);
    GameObject& solid = scene.box("solid", {3, 3, 0}, {1, 1, 1}, 5);
    solid.layer = 9;
    scene.seconds(1.5f);
    EXPECT_NEAR(solid.transform().position().y, 0.5f, 0.03f);
}

} // namespace
