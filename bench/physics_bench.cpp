// A six-wheel truck towing a four-wheel trailer across a 1 km heightfield past 50 loose boxes,
// for 60 s of simulated time: once through the engine, once as a plain Bullet loop with the
// same shapes, masses and ray-cast wheels and no engine around it. The boxes stand beside the
// road so that both runs meet the same load (a truck ploughing through them would scatter them
// differently each way). The same world again with 1,000 more boxes asleep on a field far off
// the road measures what resting bodies cost each step.
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsSetup.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/physics/WheelCollider.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using engine::Vec3;

constexpr int kSteps = 3000; // 60 s at 0.02 s
constexpr float kStep = 0.02f;
constexpr int kBoxes = 50;
constexpr int kSleepers = 1000;
constexpr int kSettleSteps = 200; // before timing: the sleepers come to rest and fall asleep
// 257 samples a side enclose 256 cells, each 1000 / 256 = 3.90625 m wide.
constexpr int kResolution = 257;
constexpr float kExtent = 1000;

// Heights stay within 6 m of zero. The start positions below use the same function as the field,
// which puts bodies just above the terrain without asking either rig for its height.
float groundHeight(float x, float z) { return 4 * std::sin(x / 60) * std::cos(z / 80) + 2 * std::sin((x + z) / 35); }

std::shared_ptr<engine::Heightfield> makeField() {
    auto field = std::make_shared<engine::Heightfield>();
    field->resize(kResolution, {kExtent, 0, kExtent});
    float cell = kExtent / (kResolution - 1);
    // Sample indices map to a square centred on the origin: i = 0 is x = -500, i = 128 is x = 0
    // and i = 256 is x = 500.
    for (int j = 0; j < kResolution; ++j)
        for (int i = 0; i < kResolution; ++i) field->at(i, j) = groundHeight(i * cell - kExtent / 2, j * cell - kExtent / 2);
    return field;
}

// The rig, shared by both versions.
struct WheelSpec {
    // Relative to the vehicle's root, not to its centre of mass; the plain rig has to subtract
    // centerOfMass before using it.
    Vec3 mount;
    bool driven;
    bool steered;
};
struct BodySpec {
    float mass;
    Vec3 centerOfMass;
    Vec3 boxSize;
    Vec3 boxCenter;
    std::vector<WheelSpec> wheels;
};
const BodySpec kTruck{8000, {0, 0.3f, 0}, {2.5f, 1.2f, 7}, {0, 1.0f, 0},
                      {{{-1.1f, 0, 2.6f}, false, true}, {{1.1f, 0, 2.6f}, false, true},
                       {{-1.1f, 0, -1.4f}, true, false}, {{1.1f, 0, -1.4f}, true, false},
                       {{-1.1f, 0, -2.6f}, true, false}, {{1.1f, 0, -2.6f}, true, false}}};
const BodySpec kTrailer{6000, {0, 0.5f, -1}, {2.5f, 2.5f, 8}, {0, 1.6f, 0},
                        {{{-1.1f, 0, -2.5f}, false, false}, {{1.1f, 0, -2.5f}, false, false},
                         {{-1.1f, 0, -3.7f}, false, false}, {{1.1f, 0, -3.7f}, false, false}}};
// The trailer's root starts 7.7 m behind the truck's, so this point lies at z = -7.7 + 4.2 = -3.5,
// just at the rear face of the truck's 7 m box.
const Vec3 kHitch{0, 0.8f, 4.2f}; // on the trailer
constexpr float kWheelRadius = 0.5f;
constexpr float kTravel = 0.3f;
constexpr float kSpring = 150000;
constexpr float kDamper = 15000;
constexpr float kMotor = 1500;
// In degrees. Zero keeps the rig on a straight course, which the placing of the boxes beside the
// road relies on.
constexpr float kSteer = 0;
constexpr float kDrag = 0.05f;
constexpr float kAngularDrag = 0.05f;

Vec3 truckStart() { return {0, groundHeight(0, 0) + 1.0f, 0}; }
Vec3 trailerStart() { return truckStart() + Vec3(0, 0, -7.7f); }
Vec3 boxStart(int i) {
    // Ten rows of five: x runs from -20 to -8 and z from 20 to 56. Box 7, for example, stands at x
    // = -14, z = 24.
    float x = -20 + 3.0f * static_cast<float>(i % 5), z = 20 + 4.0f * static_cast<float>(i / 5);
    return {x, groundHeight(x, z) + 0.6f, z};
}
// A 40 × 25 field of boxes 100 m off the road, each just above the ground.
Vec3 sleeperStart(int i) {
    float x = 100 + 2.5f * static_cast<float>(i % 40), z = -30 + 2.5f * static_cast<float>(i / 40);
    return {x, groundHeight(x, z) + 0.55f, z};
}

// ------------------------------------------------------------------------------- the engine

struct EngineRig {
    engine::World world;
    engine::PhysicsWorld* physics = nullptr;

    // Builds the scene in the order ground, truck, trailer, hitch, boxes, as PlainRig does. The
    // physics components are registered and the system installed before the first object needs
    // them.
    explicit EngineRig(int sleepers = 0) {
        engine::registerPhysicsComponents(world.registry());
        engine::installPhysics(world);
        physics = world.system<engine::PhysicsWorld>();
        engine::GameObject& ground = world.createObject("ground");
        // The field's first sample stands for x = z = -500, so the object is moved to that corner
        // to bring the terrain's middle to the origin.
        ground.transform().setPosition({-kExtent / 2, 0, -kExtent / 2});
        ground.addComponent<engine::TerrainCollider>().heightfield = makeField();
        engine::GameObject& truck = vehicle("truck", kTruck, truckStart());
        engine::GameObject& trailer = vehicle("trailer", kTrailer, trailerStart());
        auto& hitch = trailer.addComponent<engine::HingeJoint>();
        hitch.connectedBody = truck.getComponent<engine::Rigidbody>();
        hitch.anchor = kHitch;
        hitch.axis = {0, 1, 0};
        for (int i = 0; i < kBoxes; ++i) box(boxStart(i));
        for (int i = 0; i < sleepers; ++i) box(sleeperStart(i));
        // The motor torque is already set, so the truck drives during these 200 steps (4 s) as
        // well. PlainRig settles for the same number, which keeps the two timed runs comparable.
        if (sleepers > 0) step(kSettleSteps);
    }

    void box(Vec3 at) {
        engine::GameObject& box = world.createObject("box");
        box.transform().setPosition(at);
        // Size and centre keep their defaults here; the counterpart in PlainRig is a cube with
        // sides of 1 m.
        box.addComponent<engine::BoxCollider>();
        auto& rb = box.addComponent<engine::Rigidbody>();
        rb.mass = 50;
        rb.drag = kDrag;
        rb.angularDrag = kAngularDrag;
    }

    // The body and its box sit on the root object, and each wheel is a child placed at its mount.
    // Values come from the BodySpec that PlainRig reads too, so a change to the rig belongs there.
    engine::GameObject& vehicle(const char* name, const BodySpec& spec, Vec3 at) {
        engine::GameObject& root = world.createObject(name);
        root.transform().setPosition(at);
        auto& rb = root.addComponent<engine::Rigidbody>();
        rb.mass = spec.mass;
        rb.centerOfMass = spec.centerOfMass;
        rb.drag = kDrag;
        rb.angularDrag = kAngularDrag;
        auto& box = root.addComponent<engine::BoxCollider>();
        box.size = spec.boxSize;
        box.center = spec.boxCenter;
        for (const WheelSpec& ws : spec.wheels) {
            engine::GameObject& w = *world.createObject("wheel", &root);
            w.transform().setLocalPosition(ws.mount);
            auto& wheel = w.addComponent<engine::WheelCollider>();
            wheel.radius = kWheelRadius;
            wheel.suspensionDistance = kTravel;
            // The last value is the suspension's rest point as a part of its travel; PlainRig's
            // wheels() writes it out as 0.5 * kTravel.
            wheel.suspensionSpring = {kSpring, kDamper, 0.5f};
            wheel.motorTorque = ws.driven ? kMotor : 0;
            wheel.steerAngle = ws.steered ? kSteer : 0;
        }
        return root;
    }

    // Whole frames of kStep seconds. The method step() calls the physics system directly instead,
    // so engineOverPlain can time the two apart.
    void run(int steps) { world.runFrames(steps, kStep); }
    btDiscreteDynamicsWorld& bullet() { return physics->bulletWorld(); }
    // The physics system alone, without the rest of the frame.
    void step(int steps) {
        for (int i = 0; i < steps; ++i) physics->physicsStep(world, kStep);
    }
};

// ------------------------------------------------------------------------------- plain Bullet

btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }

// Bullet multiplies velocity by (1 - damping)^dt in each step. This value turns that factor into 1
// / (1 + drag * dt): drag 0.05 at 0.02 s gives 1 / 1.001 per step, from a damping of about 0.0487.
float dampingFor(float drag) { return 1.0f - std::pow(1.0f + drag * kStep, -1.0f / kStep); }

// Points at a spec and a body owned elsewhere: the global specs and PlainRig::bodies.
struct PlainVehicle {
    const BodySpec* spec = nullptr;
    btRigidBody* body = nullptr;
};

// Skips the vehicle's own body.
struct OtherThan : btCollisionWorld::ClosestRayResultCallback {
    OtherThan(const btCollisionObject* self, const btVector3& from, const btVector3& to)
        : ClosestRayResultCallback(from, to), self(self) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // A proxy's m_clientObject is the collision object it stands for. Rejecting it here leaves
        // the body out before its shape is tested, and the base class still applies the usual
        // filter groups.
        return proxy->m_clientObject != self && ClosestRayResultCallback::needsCollision(proxy);
    }
    const btCollisionObject* self;
};

// Member order matters. The world uses the four Bullet parts declared above it, so they must
// outlive it. Further down, members die in reverse: hitch, ground, bodies, shapes and last the
// field, so nothing goes while something declared after it still points to it.
struct PlainRig {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    std::shared_ptr<engine::Heightfield> field = makeField();
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::unique_ptr<btCollisionObject> ground;
    std::unique_ptr<btHingeConstraint> hitch;
    PlainVehicle truck, trailer;

    explicit PlainRig(int sleepers = 0) {
        dynamics.setGravity(btVector3(0, -9.81f, 0));
        float low = field->minHeight(), high = field->maxHeight();
        // The shape reads the heights in place and keeps no copy, so field must live as long as
        // the shape. The 1 makes Y the up axis.
        auto terrain = std::make_unique<btHeightfieldTerrainShape>(kResolution, kResolution, field->heights.data(), low, high, 1, false);
        float cell = kExtent / (kResolution - 1);
        terrain->setLocalScaling(btVector3(cell, 1, cell));
        // Builds the coarse grid of height ranges that lets wheel rays pass over terrain chunks
        // they cannot hit.
        terrain->buildAccelerator();
        ground = std::make_unique<btCollisionObject>();
        ground->setCollisionShape(terrain.get());
        // Bullet centres a heightfield on its bounding box, so the body has to stand at the middle
        // height: with heights from -5 to 6 it would be 0.5. Sideways the centring already matches
        // the field, so no -500 offset is needed here.
        ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, (low + high) / 2, 0)));
        ground->setActivationState(ISLAND_SLEEPING); // as Bullet does for static bodies
        dynamics.addCollisionObject(ground.get(), btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        shapes.push_back(std::move(terrain));

        truck = vehicle(kTruck, truckStart());
        trailer = vehicle(kTrailer, trailerStart());
        btTransform xToZ(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI));
        // Constraint frames are relative to the centre of mass, where Bullet has a body's origin,
        // so the anchor becomes (0, 0.8, 4.2) - (0, 0.5, -1) = (0, 0.3, 5.2).
        btTransform frameA = btTransform(btQuaternion::getIdentity(), bt(kHitch - kTrailer.centerOfMass)) * xToZ;
        // The same world pose seen from the truck, at (0, 0.5, -3.5) from its centre of mass.
        // Since both frames coincide at the start, the hinge begins without an error to correct.
        btTransform frameB = truck.body->getWorldTransform().inverse() * trailer.body->getWorldTransform() * frameA;
        hitch = std::make_unique<btHingeConstraint>(*trailer.body, *truck.body, frameA, frameB);
        // The true turns off collisions between the two linked bodies, whose boxes start only 0.2
        // m apart and could touch as the hinge turns.
        dynamics.addConstraint(hitch.get(), true);

        // Boxes and sleepers share this one shape, given by its half sides, and one inertia.
        // Moving the pointer into shapes afterwards leaves the address the bodies hold unchanged.
        auto cube = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
        btVector3 inertia;
        cube->calculateLocalInertia(50, inertia);
        for (int i = 0; i < kBoxes; ++i) add(50, cube.get(), inertia, btTransform(btQuaternion::getIdentity(), bt(boxStart(i))));
        for (int i = 0; i < sleepers; ++i) add(50, cube.get(), inertia, btTransform(btQuaternion::getIdentity(), bt(sleeperStart(i))));
        shapes.push_back(std::move(cube));
        if (sleepers > 0) run(kSettleSteps);
    }

    // The hitch, bodies and ground are declared after the world and so are destroyed before it.
    // They must leave it here, the constraint first because it refers to two of the bodies.
    ~PlainRig() {
        dynamics.removeConstraint(hitch.get());
        for (auto& b : bodies) dynamics.removeRigidBody(b.get());
        dynamics.removeCollisionObject(ground.get());
    }

    // The body has no motion state, so its pose goes in through the construction info. The
    // returned pointer stays valid as bodies grows, because only the unique_ptrs move, not the
    // bodies.
    btRigidBody* add(float mass, btCollisionShape* shape, const btVector3& inertia, const btTransform& pose) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = pose;
        auto body = std::make_unique<btRigidBody>(info);
        body->setDamping(dampingFor(kDrag), dampingFor(kAngularDrag));
        dynamics.addRigidBody(body.get());
        bodies.push_back(std::move(body));
        return bodies.back().get();
    }

    // Bullet puts a body's origin at its centre of mass, so the box shifts one way and the body
    // the other. For the truck the box sits at y = 1.0 - 0.3 = 0.7 in a body 0.3 above the root,
    // which is again 1.0 above the root.
    PlainVehicle vehicle(const BodySpec& spec, Vec3 at) {
        auto box = std::make_unique<btBoxShape>(bt(spec.boxSize * 0.5f));
        auto compound = std::make_unique<btCompoundShape>(false, 1);
        compound->addChildShape(btTransform(btQuaternion::getIdentity(), bt(spec.boxCenter - spec.centerOfMass)), box.get());
        btVector3 inertia;
        compound->calculateLocalInertia(spec.mass, inertia);
        btRigidBody* body = add(spec.mass, compound.get(), inertia, btTransform(btQuaternion::getIdentity(), bt(at + spec.centerOfMass)));
        // Keeps the vehicle awake even when slow, since applyForce in wheels() does not wake a
        // body. It also keeps vehicles out of the count in sleeping().
        body->setActivationState(DISABLE_DEACTIVATION);
        shapes.push_back(std::move(box));
        shapes.push_back(std::move(compound));
        return {&spec, body};
    }

    // The same wheel as the engine's, written out: ray, spring and damper on top of the wheel's
    // share of the weight, drive force, then rolling resistance and sideways grip solved over
    // all wheels of the body a few times, capped by the load.
    struct Contact {
        btVector3 point, arm, up, forward, side;
        // The load is a force in newtons. The values drive, resist and sideways and their limits
        // are impulses over one step, in newton seconds, and the two masses are effective masses
        // at the contact.
        float load, massForward, massSide, drive, resist, resistLimit, sideways, limit;
    };
    // Scratch space kept between calls to save allocations. Each call of wheels() clears it, so it
    // holds one vehicle's contacts at a time.
    std::vector<Contact> contacts;

    // Works on copies of the body's velocities: every impulse is pushed into them at once so the
    // next wheel sees its effect, and only the final sums go to the body as forces. The real
    // velocities change later, in stepSimulation.
    void wheels(const PlainVehicle& v) {
        btRigidBody& body = *v.body;
        const btTransform& pose = body.getWorldTransform();
        const btVector3 com = body.getCenterOfMassPosition();
        const btMatrix3x3 invInertia = body.getInvInertiaTensorWorld();
        const float invMass = body.getInvMass();
        // The mass each wheel carries: 8000 / 6 = 1333.3 kg for the truck, 6000 / 4 = 1500 kg for
        // the trailer. It does not change when some wheels are in the air.
        float share = v.spec->mass / static_cast<float>(v.spec->wheels.size());
        btVector3 up = pose.getBasis().getColumn(1);
        // This step's gravity is added in advance, so the solve below works on the velocity the
        // body is about to have.
        btVector3 lin = body.getLinearVelocity() + body.getGravity() * kStep, ang = body.getAngularVelocity();
        auto push = [&](const btVector3& impulse, const btVector3& arm) {
            lin += impulse * invMass;
            ang += invInertia * arm.cross(impulse);
        };
        // The impulse along dir that changes the speed of the point at arm by 1 m/s, counting both
        // the push and the turn it gives the body.
        auto effective = [&](const btVector3& dir, const btVector3& arm) {
            btVector3 c = arm.cross(dir);
            return 1.0f / (invMass + c.dot(invInertia * c));
        };
        contacts.clear();
        for (const WheelSpec& w : v.spec->wheels) {
            btVector3 mount = pose * bt(w.mount - v.spec->centerOfMass);
            btVector3 to = mount - up * (kTravel + kWheelRadius);
            OtherThan ray(&body, mount, to);
            dynamics.rayTest(mount, to, ray);
            if (!ray.hasHit()) continue;
            Contact c;
            c.point = ray.m_hitPointWorld;
            c.arm = c.point - com;
            c.up = up;
            // The hit distance less the radius is the suspension's length. A hit at 0.9 of the 0.8
            // m ray gives 0.72 - 0.5 = 0.22 m, so 0.08 m of compression; a hit nearer than the
            // radius is held at the full 0.3 m.
            float compression = std::clamp(kTravel - (ray.m_closestHitFraction * (kTravel + kWheelRadius) - kWheelRadius), 0.0f, kTravel);
            float speed = -body.getVelocityInLocalPoint(c.arm).dot(up);
            // Speed is positive while the spring is being pressed. The cap is the force that would
            // stop the wheel's share of the mass within one step, so damping cannot reverse the
            // motion. For the truck it is 66,667 N per m/s against a damper of 15,000, so it would
            // matter only with a stiffer damper or a longer step.
            float damper = std::clamp(kDamper * speed, -share * std::abs(speed) / kStep, share * std::abs(speed) / kStep);
            // At half travel the spring term is zero and the wheel carries just its share. At rest
            // with 0.1 m of compression a truck wheel bears 13,080 - 7,500 = 5,580 N. The ground
            // cannot pull, hence the floor at zero.
            c.load = std::max(0.0f, share * 9.81f + kSpring * (compression - 0.5f * kTravel) + damper);
            btVector3 normal = ray.m_hitNormalWorld;
            float steer = btRadians(w.steered ? kSteer : 0);
            // The wheel's heading is flattened onto the ground at the hit, so drive and grip act
            // along the slope and not into it.
            btVector3 heading = pose.getBasis() * btVector3(std::sin(steer), 0, std::cos(steer));
            c.forward = (heading - normal * normal.dot(heading)).normalized();
            c.side = normal.cross(c.forward).normalized();
            c.massForward = effective(c.forward, c.arm);
            c.massSide = effective(c.side, c.arm);
            // Torque over radius is 1500 / 0.5 = 3000 N, which over 0.02 s makes an impulse of 60.
            c.drive = (w.driven ? kMotor / kWheelRadius : 0) * kStep;
            c.resist = c.sideways = 0;
            c.resistLimit = 0.015f * c.load * kStep;
            c.limit = c.load * kStep;
            push(up * c.load * kStep, c.arm);
            contacts.push_back(c);
        }
        for (Contact& c : contacts) push(c.forward * c.drive, c.arm);
        // Wheels share one body, so correcting one disturbs the others; a few rounds bring them
        // close to agreement. The clamp applies to the running total and only the change is
        // pushed, which lets a later round take back what an earlier one gave.
        for (int iteration = 0; iteration < 4; ++iteration)
            for (Contact& c : contacts) {
                float resist = std::clamp(c.resist - (lin + ang.cross(c.arm)).dot(c.forward) * c.massForward, -c.resistLimit, c.resistLimit);
                push(c.forward * (resist - c.resist), c.arm);
                c.resist = resist;
                float sideways = std::clamp(c.sideways - (lin + ang.cross(c.arm)).dot(c.side) * c.massSide, -c.limit, c.limit);
                push(c.side * (sideways - c.sideways), c.arm);
                c.sideways = sideways;
            }
        for (Contact& c : contacts) {
            float along = c.drive + c.resist;
            // Drive, resistance and side grip share one friction circle. With along 30, sideways
            // 40 and a limit of 25, e is 50 / 25 = 2 and they shrink to 15 and 20. The tiny floor
            // avoids a division by zero for a wheel without load.
            float e = std::sqrt(along * along + c.sideways * c.sideways) / std::max(c.limit, 1e-9f);
            if (e > 1) {
                along /= e;
                c.sideways /= e;
            }
            body.applyForce(c.up * c.load, c.arm);
            // Dividing by the step turns the impulses back into forces, which Bullet integrates
            // over that same step.
            body.applyForce((c.forward * along + c.side * c.sideways) / kStep, c.arm);
        }
    }

    btDiscreteDynamicsWorld& bullet() { return dynamics; }
    // The wheels come before each step because Bullet clears applied forces after it. Zero
    // substeps makes stepSimulation advance exactly once by kStep, with no time carried over or
    // interpolated.
    void run(int steps) {
        for (int i = 0; i < steps; ++i) {
            wheels(truck);
            wheels(trailer);
            dynamics.stepSimulation(kStep, 0, kStep);
        }
    }
};

// Bodies asleep when the run ended, to show the sleepers stayed asleep.
int sleeping(btDiscreteDynamicsWorld& dynamics) {
    int n = 0;
    for (int i = 0; i < dynamics.getNumCollisionObjects(); ++i) {
        const btCollisionObject* o = dynamics.getCollisionObjectArray()[i];
        // The static test matters: PlainRig's ground is itself marked ISLAND_SLEEPING and would
        // otherwise add one.
        n += !o->isStaticObject() && o->getActivationState() == ISLAND_SLEEPING;
    }
    return n;
}

// Each iteration gets a new rig, built, settled, counted and destroyed with the timer paused, so
// only run() is timed. The asleep counter shows the last iteration's rig.
template <class Rig>
void runRig(benchmark::State& state, int sleepers) {
    int asleep = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto rig = std::make_unique<Rig>(sleepers);
        state.ResumeTiming();
        rig->run(kSteps);
        state.PauseTiming();
        asleep = sleeping(rig->bullet());
        rig.reset();
        state.ResumeTiming();
    }
    // The flags work out kSteps times iterations over the time, then invert it, which gives
    // seconds per step: 3000 steps in 30 ms show as 10 µs.
    state.counters["per_step"] = benchmark::Counter(kSteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["asleep"] = asleep;
}

void BM_PhysicsTruckEngine(benchmark::State& state) { runRig<EngineRig>(state, 0); }
void BM_PhysicsTruckPlainBullet(benchmark::State& state) { runRig<PlainRig>(state, 0); }
void BM_PhysicsSleepersEngine(benchmark::State& state) { runRig<EngineRig>(state, kSleepers); }
void BM_PhysicsSleepersPlainBullet(benchmark::State& state) { runRig<PlainRig>(state, kSleepers); }

// The loops one after another in each iteration: the engine's cost over plain Bullet, for whole
// frames and for the physics system's step alone.
void engineOverPlain(benchmark::State& state, int sleepers) {
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); };
    double frames = 0, steps = 0, plain = 0;
    for (auto _ : state) {
        // All three rigs are built before the first clock reading, so set-up stays out of the
        // ratios. The benchmark's own time column does include it.
        auto engineRig = std::make_unique<EngineRig>(sleepers);
        auto stepRig = std::make_unique<EngineRig>(sleepers);
        auto plainRig = std::make_unique<PlainRig>(sleepers);
        auto t0 = Clock::now();
        engineRig->run(kSteps);
        auto t1 = Clock::now();
        stepRig->step(kSteps);
        auto t2 = Clock::now();
        plainRig->run(kSteps);
        auto t3 = Clock::now();
        frames += seconds(t0, t1);
        steps += seconds(t1, t2);
        plain += seconds(t2, t3);
    }
    // Turns summed seconds into microseconds per step. With 5 iterations, 0.6 s in total is 0.6 *
    // 1e6 / 15,000 = 40 µs.
    double perStep = 1e6 / (kSteps * static_cast<double>(state.iterations()));
    // Ratios of the summed times, so longer iterations weigh more; above 1 the engine is slower
    // than plain Bullet.
    state.counters["ratio_frames"] = frames / plain;
    state.counters["ratio_physics_step"] = steps / plain;
    state.counters["frame_us"] = frames * perStep;
    state.counters["physics_step_us"] = steps * perStep;
    state.counters["plain_us"] = plain * perStep;
}

void BM_PhysicsTruckEngineOverPlain(benchmark::State& state) { engineOverPlain(state, 0); }
void BM_PhysicsSleepersEngineOverPlain(benchmark::State& state) { engineOverPlain(state, kSleepers); }

} // namespace

// Fixed iteration counts keep the library from choosing its own, which would also repeat the
// costly building of the rigs.
BENCHMARK(BM_PhysicsTruckEngine)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PhysicsTruckPlainBullet)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PhysicsTruckEngineOverPlain)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PhysicsSleepersEngine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PhysicsSleepersPlainBullet)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PhysicsSleepersEngineOverPlain)->Unit(benchmark::kMillisecond)->Iterations(3);
