#pragma once
#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"

class btRigidBody;

namespace engine {

class PhysicsWorld;

enum class ForceMode {
    Force,          // N, applied over the next physics step
    Acceleration,   // m/s², over the next step, whatever the mass
    Impulse,        // N·s, at once
    VelocityChange, // m/s, at once, whatever the mass
};

// A simulated body. Colliders on its object and on children without a body of their own
// make up its shape; wheel colliders below it hold it up.
//
// The public fields are scene data and may be changed at any time: the physics picks them up
// before its next step (a body asleep, once it wakes; wakeUp() wakes it). `drag` damps linear velocity by v *= 1 / (1 + drag * dt) per step
// (dt = 0.02 s), `angularDrag` likewise for spin.
class Rigidbody : public Component {
public:
    static constexpr const char* kindName = "rigid body";

    float mass = 1;
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    // Held still by the physics but moved by its transform; still pushes bodies and triggers.
    bool isKinematic = false;
    // Draw the transform between physics steps: it then trails the simulated pose by up to
    // one step (the simulation itself is unchanged; position() gives the simulated pose).
    bool interpolate = false;
    bool freezeRotation = false;
    // In the object's local space (unscaled), relative to its origin.
    Vec3 centerOfMass{0, 0, 0};

    // Takes effect at once: a body released here can be given a velocity straight away.
    void setKinematic(bool kinematic);
    void setCenterOfMass(const Vec3& local) { centerOfMass = local; }
    Vec3 worldCenterOfMass() const;

    // World velocity of the centre of mass, m/s; angular velocity in rad/s about world axes.
    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& w);
    // Velocity of the body at a world point.
    Vec3 pointVelocity(const Vec3& worldPoint) const;

    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(const Vec3& localForce, ForceMode mode = ForceMode::Force);
    void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);

    // The simulated pose (with interpolation on, the transform lags behind it by up to a step).
    Vec3 position() const;
    Quat rotation() const;
    // Kinematic bodies: move to a pose by the next step, pushing what is in the way.
    void movePosition(const Vec3& world);
    void moveRotation(const Quat& world);

    bool isSleeping() const;
    void wakeUp();
    void sleep();

    void onTransformParentChanged() override;

    // Engine internal: the Bullet body while registered, else null.
    btRigidBody* bulletBody() const { return body_; }

private:
    friend class PhysicsWorld;
    // The body is in the physics while enabled.
    void joinSystems() final;
    void leaveSystems() final;

    btRigidBody* body_ = nullptr;
    PhysicsWorld* physics_ = nullptr;
    // Velocities set before the body exists (or while no physics runs).
    Vec3 pendingVelocity_{0, 0, 0};
    Vec3 pendingAngularVelocity_{0, 0, 0};
    // The centre of mass the Bullet body was built around.
    Vec3 appliedCenterOfMass_{0, 0, 0};
};

} // namespace engine
