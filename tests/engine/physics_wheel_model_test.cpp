// The ray-cast wheel's numbers, one step at a time, without a physics world around it: the
// share of weight each wheel carries, tyre grip against slip, brakes on a slope, wheel spin.
#include "engine/core/World.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/WheelModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr float kG = 9.81f;
constexpr float kStep = 0.02f;
constexpr float kRadiansToRpm = 60.0f / (2.0f * 3.14159265f);

// ------------------------------------------------------------------------ sprung masses

struct Layout {
    std::string name;
    float mass;
    std::vector<btVector3> mounts;   // from the centre of mass
    std::vector<btVector3> supports; // a hitch
    std::vector<float> expected;     // worked out by hand; empty: balance is checked only
};

std::vector<btVector3> fourWheels(float front, float rear, float left, float right, float y = -0.4f) {
    return {{-left, y, front}, {right, y, front}, {-left, y, -rear}, {right, y, -rear}};
}

TEST(PhysicsWheelModel, WeightIsSharedAmongTheWheelsSoTheBodyBalances) {
    const float truckFront = 1500 * 1.7f / 5.2f, truckRear = 1500 * 0.9f / 5.2f;
    const Layout layouts[] = {
        {"car, balanced", 1500, fourWheels(1.3f, 1.3f, 0.8f, 0.8f), {}, {375, 375, 375, 375}},
        // Centre of mass 0.4 m ahead of the middle of a 2.6 m wheelbase: the front axle carries 1.7 / 2.6.
        {"car, nose-heavy", 1500, fourWheels(0.9f, 1.7f, 0.8f, 0.8f), {}, {truckFront, truckFront, truckRear, truckRear}},
        // 0.2 m towards the left of a 1.6 m track: the left side carries 1.0 / 1.6.
        {"car, heavier on the left", 1500, fourWheels(1.3f, 1.3f, 0.6f, 1.0f), {}, {468.75f, 281.25f, 468.75f, 281.25f}},
        // Three axles, three balance conditions short of determining them: the most even split
        // lets the load fall linearly from front to back (a + b z per axle, solved by hand).
        {"six-wheel truck", 8000,
         {{-1.1f, -0.3f, 2.6f}, {1.1f, -0.3f, 2.6f}, {-1.1f, -0.3f, -1.4f}, {1.1f, -0.3f, -1.4f}, {-1.1f, -0.3f, -2.6f}, {1.1f, -0.3f, -2.6f}},
         {},
         {1719.42f, 1719.42f, 1215.83f, 1215.83f, 1064.75f, 1064.75f}},
        // Wheels all behind the centre of mass: the front hangs on the hitch.
        {"trailer on its hitch", 6000, fourWheels(-1.5f, 2.7f, 1.1f, 1.1f, -0.5f), {{0, 0.3f, 5.2f}}, {}},
        // One axle 0.8 m behind the centre of mass, the hitch 3.2 m ahead: it carries 0.8 / 4.0.
        {"single-axle trailer", 2000, {{-1.1f, -0.5f, -0.8f}, {1.1f, -0.5f, -0.8f}}, {{0, 0.3f, 3.2f}}, {800, 800}},
        // A body that stands on its wheels leaves its hitch unloaded.
        {"two-axle trailer on a drawbar", 4000, fourWheels(2, 2, 1.1f, 1.1f), {{0, 0.3f, 5}}, {1000, 1000, 1000, 1000}},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        std::vector<float> shares;
        WheelModel::sprungMasses(layout.mounts, layout.supports, layout.mass, shares);
        ASSERT_EQ(shares.size(), layout.mounts.size());
        float total = 0;
        btVector3 moment(0, 0, 0);
        for (size_t i = 0; i < shares.size(); ++i) {
            EXPECT_GT(shares[i], 0.05f * layout.mass / static_cast<float>(shares.size())) << "wheel " << i;
            total += shares[i];
            moment += layout.mounts[i] * shares[i];
        }
        // What the wheels leave rests on the hitch; about the centre of mass it all balances.
        float hitch = layout.mass - total;
        if (layout.supports.empty()) EXPECT_NEAR(hitch, 0, 1e-3f * layout.mass);
        else moment += layout.supports[0] * hitch;
        EXPECT_GE(hitch, -1e-3f * layout.mass);
        EXPECT_NEAR(moment.x(), 0, 1e-3f * layout.mass);
        EXPECT_NEAR(moment.z(), 0, 1e-3f * layout.mass);
        for (size_t i = 0; i < layout.expected.size(); ++i) EXPECT_NEAR(shares[i], layout.expected[i], 0.05f) << "wheel " << i;
    }
}

// ------------------------------------------------------------------------ the rig

// A body over a ground plane through the origin (`slope` degrees, rising along +z), tilted with
// it and placed so that every wheel touches it with its suspension at the target position: each
// then carries just its share of the weight. The wheels' rays are cast against the plane; the
// body moves in a Bullet world of its own.
struct WheelRig {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    World world; // owns the wheel components
    GameObject& holder = world.createObject("wheels");
    std::unique_ptr<btBoxShape> shape; // a box around the wheels, for the body's inertia
    std::unique_ptr<btRigidBody> body;
    std::vector<btVector3> mounts;
    std::vector<WheelCollider*> wheels;
    std::vector<WheelState> states;
    std::vector<float> sprung;
    WheelModel model;
    WheelBodyParams params;
    btVector3 groundNormal;
    btVector3 uphill; // along the ground

    WheelRig(float mass, const std::vector<btVector3>& wheelMounts, float slope = 0, JointSpring spring = {})
        : mounts(wheelMounts) {
        btQuaternion tilt(btVector3(1, 0, 0), btRadians(-slope));
        groundNormal = quatRotate(tilt, btVector3(0, 1, 0));
        uphill = quatRotate(tilt, btVector3(0, 0, 1));
        for (size_t i = 0; i < mounts.size(); ++i) {
            auto& w = holder.addComponent<WheelCollider>();
            w.radius = 0.35f;
            w.suspensionDistance = 0.25f;
            w.suspensionSpring = spring;
            w.rollingResistance = 0;
            wheels.push_back(&w);
        }
        float height = wheels[0]->radius + wheels[0]->suspensionDistance * (1 - spring.targetPosition) - mounts[0].y();
        btVector3 half(0, 0.5f, 0);
        for (const btVector3& m : mounts) half.setMax(btVector3(std::abs(m.x()) + 0.1f, 0.5f, std::abs(m.z()) + 0.8f));
        shape = std::make_unique<btBoxShape>(half);
        btVector3 inertia;
        shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape.get(), inertia);
        info.m_startWorldTransform = btTransform(tilt, groundNormal * height);
        body = std::make_unique<btRigidBody>(info);
        body->setActivationState(DISABLE_DEACTIVATION);
        dynamics.setGravity(btVector3(0, -kG, 0));
        dynamics.addRigidBody(body.get());
        states.resize(mounts.size());
        cast();
        WheelModel::sprungMasses(mounts, {}, mass, sprung);
        params.step = kStep;
        params.mass = mass;
        params.sprung = &sprung;
        params.gravity = body->getGravity();
    }
    ~WheelRig() { dynamics.removeRigidBody(body.get()); }

    btVector3 forward() const { return body->getWorldTransform().getBasis().getColumn(2); }
    btVector3 side() const { return body->getWorldTransform().getBasis().getColumn(0); }

    // Each wheel's ray down its suspension, against the plane.
    void cast() {
        const btTransform& pose = body->getWorldTransform();
        for (size_t i = 0; i < mounts.size(); ++i) {
            WheelState& s = states[i];
            s.mount = pose * mounts[i];
            s.up = pose.getBasis().getColumn(1);
            s.steerForward = pose.getBasis().getColumn(2);
            s.normal = groundNormal;
            s.distance = s.mount.dot(groundNormal) / s.up.dot(groundNormal);
            s.grounded = s.distance >= 0 && s.distance <= wheels[i]->radius + wheels[i]->suspensionDistance;
            s.point = s.mount - s.up * s.distance;
        }
    }
    // One step's forces on the body moving at `velocity` (world axes), without stepping.
    btVector3 solve(const btVector3& velocity) {
        body->clearForces();
        body->setLinearVelocity(velocity);
        body->setAngularVelocity(btVector3(0, 0, 0));
        model.solve(*body, wheels, states, params);
        return body->getTotalForce();
    }
    // The body's velocity after the step those forces act over.
    btVector3 velocityAfter() const {
        return body->getLinearVelocity() + (body->getTotalForce() * body->getInvMass() + params.gravity) * kStep;
    }
    btVector3 angularAfter() const {
        return body->getAngularVelocity() + body->getInvInertiaTensorWorld() * body->getTotalTorque() * kStep;
    }
    float contactSpeedAfter(size_t wheel, const btVector3& direction) const {
        btVector3 arm = states[wheel].point - body->getCenterOfMassPosition();
        return (velocityAfter() + angularAfter().cross(arm)).dot(direction);
    }
    // Steps on the wheels for `seconds`.
    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i) {
            cast();
            model.solve(*body, wheels, states, params);
            dynamics.stepSimulation(kStep, 0, kStep);
        }
    }
    // The tyres' force along `direction` for the next step, and the load they carry.
    float tyreForce(const btVector3& direction, float& load) {
        cast();
        body->clearForces();
        model.solve(*body, wheels, states, params);
        btVector3 suspension(0, 0, 0);
        load = 0;
        for (size_t i = 0; i < wheels.size(); ++i) {
            WheelHit hit;
            if (!wheels[i]->getGroundHit(hit)) continue;
            suspension += states[i].up * hit.force;
            load += hit.force;
        }
        btVector3 tyres = body->getTotalForce() - suspension;
        body->clearForces();
        return tyres.dot(direction);
    }
    btVector3 position() const { return body->getCenterOfMassPosition(); }
    float speedUphill() const { return body->getLinearVelocity().dot(uphill); }
};

const std::vector<btVector3> kCar = fourWheels(1.3f, 1.3f, 0.8f, 0.8f);
const std::vector<btVector3> kTruck = {{-1.1f, -0.3f, 2.6f}, {1.1f, -0.3f, 2.6f}, {-1.1f, -0.3f, -1.4f},
                                       {1.1f, -0.3f, -1.4f}, {-1.1f, -0.3f, -2.6f}, {1.1f, -0.3f, -2.6f}};

TEST(PhysicsWheelModel, WheelsAtTheirTargetCompressionCarryTheirShareOfTheWeight) {
    WheelRig rig(8000, kTruck);
    btVector3 force = rig.solve(btVector3(0, 0, 0));
    EXPECT_NEAR(force.y(), 8000 * kG, 1);
    for (size_t i = 0; i < rig.wheels.size(); ++i) {
        WheelHit hit;
        ASSERT_TRUE(rig.wheels[i]->getGroundHit(hit));
        EXPECT_NEAR(hit.force, rig.sprung[i] * kG, 0.5f) << "wheel " << i;
        EXPECT_NEAR(rig.wheels[i]->compression(), 0.125f, 1e-5f);
    }
    EXPECT_NEAR(rig.velocityAfter().length(), 0, 1e-4f);
    EXPECT_NEAR(rig.angularAfter().length(), 0, 1e-4f);
}

// Sideways grip stops a sliding tyre within the step when it can; otherwise it pushes with the
// curve's value at the last step's slip, times stiffness, times the load.
TEST(PhysicsWheelModel, SidewaysGripHoldsUpToTheCurveTimesTheLoad) {
    struct Case {
        float sideSpeed; // at 10 m/s forward: slip = sideSpeed / 10
        float stiffness;
        float expectedGrip; // share of the weight; 0: holds (the contacts stop sliding)
    };
    // The default sideways curve: 1 up to slip 0.2, falling to 0.75 at slip 0.5. About 26 kN
    // per m/s stop the car's contacts (the body rolls a little onto them).
    const Case cases[] = {
        {0.1f, 1, 0},       // 2.6 kN stops it, grip allows 14.7 kN
        {0.4f, 0.5f, 0.5f}, // 10.6 kN needed, 7.4 kN allowed
        {0.4f, 0.25f, 0.25f},
        {1, 1, 1},          // 26 kN needed; slip 0.1, before the peak
        {3.5f, 1, 0.875f},  // slip 0.35, half way down
        {8, 1, 0.75f},      // slip 0.8, past the asymptote
        {8, 2, 1.5f},       // stiffness scales it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("side speed " + std::to_string(c.sideSpeed) + ", stiffness " + std::to_string(c.stiffness));
        WheelRig rig(1500, kCar);
        for (WheelCollider* w : rig.wheels) w->sidewaysFriction.stiffness = c.stiffness;
        btVector3 velocity = rig.forward() * 10 + rig.side() * c.sideSpeed;
        rig.solve(velocity); // the first step finds the slip the second one's grip uses
        float lateral = rig.solve(velocity).dot(rig.side());
        if (c.expectedGrip == 0) {
            EXPECT_LT(lateral, -1000);
            for (size_t i = 0; i < rig.wheels.size(); ++i) EXPECT_NEAR(rig.contactSpeedAfter(i, rig.side()), 0, 1e-3f) << "wheel " << i;
        } else {
            EXPECT_NEAR(lateral, -c.expectedGrip * 1500 * kG, 1e-3f * 1500 * kG);
        }
        WheelHit hit;
        ASSERT_TRUE(rig.wheels[0]->getGroundHit(hit));
        EXPECT_NEAR(hit.sidewaysSlip, c.sideSpeed / 10, 1e-4f);
    }
}
// Parked with its brakes on, a body holds on a slope while its brakes and its grip can bear its
// pull down the slope; beyond that it slides with what they do bear: the brakes' force when they
// slip on rolling wheels, the grip (stiffness × load) when the tyres slide under locked wheels.
TEST(PhysicsWheelModel, BrakedWheelsHoldOnASlopeUpToTheirForceAndSlideBeyond) {
    enum Outcome { kHolds, kBrakesSlip, kTyresSlide };
    struct Case {
        const char* name;
        const std::vector<btVector3>* layout;
        float mass;
        float slope;     // degrees
        float brake;     // N·m on every wheel
        float stiffness; // forward grip
        Outcome outcome;
    };
    const Case cases[] = {
        {"car, 10°, firm brakes", &kCar, 1500, 10, 400, 1, kHolds},        // 4.6 kN against 2.6 kN
        {"car, 10°, weak brakes", &kCar, 1500, 10, 100, 1, kBrakesSlip},   // 1.1 kN against 2.6 kN
        {"car, 10°, no brakes", &kCar, 1500, 10, 0, 1, kBrakesSlip},
        {"car, 20°, slippery", &kCar, 1500, 20, 5000, 0.5f, kHolds},       // grip 6.9 kN against 5.0 kN
        {"car, 35°, slippery", &kCar, 1500, 35, 5000, 0.5f, kTyresSlide},  // grip 6.0 kN against 8.4 kN
        {"truck, 10°, firm brakes", &kTruck, 8000, 10, 900, 1, kHolds},    // 15.4 kN against 13.6 kN
        {"truck, 10°, weak brakes", &kTruck, 8000, 10, 500, 1, kBrakesSlip},
        {"truck, 40°, slippery", &kTruck, 8000, 40, 20000, 0.6f, kTyresSlide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JointSpring spring{c.mass * 40, c.mass * 4, 0.5f}; // settles within a second
        WheelRig rig(c.mass, *c.layout, c.slope, spring);
        for (WheelCollider* w : rig.wheels) {
            w->brakeTorque = c.brake;
            w->forwardFriction.stiffness = c.stiffness;
            w->forwardFriction.asymptoteValue = w->forwardFriction.extremumValue; // the same grip at any slip
        }
        rig.run(1);
        btVector3 settled = rig.position();
        float speed = rig.speedUphill();
        rig.run(1);
        float acceleration = rig.speedUphill() - speed; // over one second
        float pull = c.mass * kG * std::sin(btRadians(c.slope));
        float load = 0;
        float tyres = rig.tyreForce(rig.uphill, load);
        switch (c.outcome) {
        case kHolds:
            EXPECT_LT((rig.position() - settled).length(), 1e-3f);
            for (WheelCollider* w : rig.wheels) EXPECT_NEAR(w->rpm(), 0, 0.1f);
            break;
        case kBrakesSlip:
            EXPECT_NEAR(tyres, static_cast<float>(rig.wheels.size()) * c.brake / 0.35f, 1e-3f * pull);
            break;
        case kTyresSlide:
            // All the grip there is, less the little the tyres spend sideways.
            EXPECT_NEAR(tyres, c.stiffness * load, 0.01f * c.stiffness * load);
            for (WheelCollider* w : rig.wheels) EXPECT_EQ(w->rpm(), 0); // locked
            break;
        }
        // Sliding, it gathers speed down the slope by what the tyres leave of the pull (and a
        // little more: the body pitches, and its springs push along its own axis).
        if (c.outcome != kHolds) {
            EXPECT_LT(acceleration, -0.95f * (pull - tyres) / c.mass);
            EXPECT_GT(acceleration, -1.1f * (pull - tyres) / c.mass);
        }
    }
}

// A rolling wheel turns at its ground speed; a tyre past its grip spins up under drive
// (by what the road does not take of the torque) and locks under a hard brake.
TEST(PhysicsWheelModel, WheelTurnsAtRollingSpeedUnlessItSpinsOrLocks) {
    const float radius = 0.35f;
    const float inertia = 0.5f * 20 * radius * radius; // the wheel's disc, 20 kg
    enum Outcome { kRolls, kSpins, kLocks };
    struct Case {
        const char* name;
        float speed;     // forward, m/s
        float motor;     // N·m on every wheel
        float brake;     // N·m on every wheel
        float stiffness; // forward grip: the road takes up to stiffness × 3.7 kN
        Outcome outcome;
    };
    const Case cases[] = {
        {"rolling", 10, 0, 0, 1, kRolls},
        {"rolling backwards", -5, 0, 0, 1, kRolls},
        {"driven within grip", 10, 200, 0, 1, kRolls},   // 0.57 kN
        {"braked within grip", 10, 0, 300, 1, kRolls},   // 0.86 kN
        {"spinning", 10, 3000, 0, 0.2f, kSpins},         // 8.6 kN against 0.74 kN
        {"locked", 10, 0, 5000, 0.2f, kLocks},           // 14 kN against 0.74 kN
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WheelRig rig(1500, kCar);
        for (WheelCollider* w : rig.wheels) {
            w->motorTorque = c.motor;
            w->brakeTorque = c.brake;
            w->forwardFriction.stiffness = c.stiffness;
            w->forwardFriction.asymptoteValue = w->forwardFriction.extremumValue; // the same grip at any slip
        }
        float rolling = c.speed / radius * kRadiansToRpm;
        float grip = c.stiffness * rig.sprung[0] * kG; // the most the road takes, N
        rig.solve(rig.forward() * c.speed);
        WheelCollider& w = *rig.wheels[0];
        WheelHit hit;
        ASSERT_TRUE(w.getGroundHit(hit));
        switch (c.outcome) {
        case kRolls:
            EXPECT_NEAR(w.rpm(), rolling, 1e-3f * std::abs(rolling));
            EXPECT_NEAR(hit.forwardSlip, 0, 1e-4f);
            break;
        case kSpins: {
            // The torque the road does not take spins the wheel up, step after step.
            float gain = (c.motor - grip * radius) / inertia * kStep * kRadiansToRpm;
            EXPECT_NEAR(w.rpm() - rolling, gain, 0.02f * gain);
            EXPECT_GT(hit.forwardSlip, 0.1f);
            rig.solve(rig.forward() * c.speed);
            EXPECT_NEAR(w.rpm() - rolling, 2 * gain, 0.04f * gain);
            break;
        }
        case kLocks:
            EXPECT_EQ(w.rpm(), 0);
            EXPECT_NEAR(hit.forwardSlip, -1, 1e-4f);
            break;
        }
    }
}

// Off the ground the motor spins the wheel up against its inertia; the brake stops it.
TEST(PhysicsWheelModel, WheelInTheAirSpinsUpUnderTorqueAndBrakesToAStop) {
    WheelRig rig(1500, kCar);
    for (WheelState& s : rig.states) s.grounded = false;
    WheelCollider& w = *rig.wheels[0];
    const float inertia = 0.5f * w.mass * w.radius * w.radius;
    w.motorTorque = 50;
    rig.solve(btVector3(0, 0, 0));
    EXPECT_NEAR(w.rpm(), 50 / inertia * kStep * kRadiansToRpm, 0.01f * w.rpm());
    EXPECT_FALSE(w.isGrounded());
    for (int i = 0; i < 49; ++i) rig.solve(btVector3(0, 0, 0));
    float spun = w.rpm();
    EXPECT_GT(spun, 0.9f * 50 / inertia * 1 * kRadiansToRpm); // a second of torque, little air drag
    w.motorTorque = 0;
    w.brakeTorque = 100;
    for (int i = 0; i < 50; ++i) rig.solve(btVector3(0, 0, 0));
    EXPECT_EQ(w.rpm(), 0);
}

} // namespace
