/*
 * Gives game code access to a simulated body, forwarding to a Bullet body that exists only while
 * the component is registered with a PhysicsWorld. Without one, getters fall back to the transform
 * or to pending velocities, and most forces are dropped. Calls that change motion require a
 * movable body and then wake it, since Bullet does not wake a sleeping body for a new force or
 * velocity. Bullet places a body at its centre of mass, so positions are converted to and from the
 * object's origin.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/World.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {
// Bullet gives static bodies an inverse mass of zero, so passing this test also makes the
// divisions by getInvMass() below valid.
bool isMovable(const btRigidBody* body) { return body && !body->isKinematicObject() && body->getInvMass() > 0; }
} // namespace

void Rigidbody::joinSystems() {
    physics_ = world().system<PhysicsWorld>();
    if (physics_) physics_->addBody(*this);
}

void Rigidbody::leaveSystems() {
    // physics_ is cleared only after removal; from then on the other methods treat the component
    // as unregistered.
    if (physics_) physics_->removeBody(*this);
    physics_ = nullptr;
}

void Rigidbody::onTransformParentChanged() {
    // Colliders on child objects belong to a body's shape, so a new parent can change which body
    // owns them.
    if (physics_) physics_->hierarchyChanged();
}

void Rigidbody::setKinematic(bool kinematic) {
    isKinematic = kinematic;
    if (physics_) physics_->bodyChanged(*this);
}

Vec3 Rigidbody::worldCenterOfMass() const {
    // A body without a broadphase handle has not been added to the Bullet world, so the transform
    // is used instead.
    if (body_ && body_->getBroadphaseHandle()) return toVec(body_->getCenterOfMassPosition());
    return transform().position() + transform().rotation() * centerOfMass;
}

Vec3 Rigidbody::velocity() const { return body_ ? toVec(body_->getLinearVelocity()) : pendingVelocity_; }

void Rigidbody::setVelocity(const Vec3& v) {
    // Stored even when the body cannot take it, as on a kinematic one, where nothing else happens.
    pendingVelocity_ = v;
    if (!isMovable(body_)) return;
    body_->setLinearVelocity(toBt(v));
    body_->activate(true);
}

Vec3 Rigidbody::angularVelocity() const { return body_ ? toVec(body_->getAngularVelocity()) : pendingAngularVelocity_; }

void Rigidbody::setAngularVelocity(const Vec3& w) {
    pendingAngularVelocity_ = w;
    if (!isMovable(body_)) return;
    body_->setAngularVelocity(toBt(w));
    body_->activate(true);
}

Vec3 Rigidbody::pointVelocity(const Vec3& worldPoint) const {
    if (!body_) return pendingVelocity_;
    // Adds spin × offset to the linear velocity: velocity (3,0,0), spin (0,2,0) and offset (1,0,0)
    // give (3,0,-2). Without a body, the pending spin is ignored.
    return toVec(body_->getVelocityInLocalPoint(toBt(worldPoint) - body_->getCenterOfMassPosition()));
}

void Rigidbody::addForce(const Vec3& force, ForceMode mode) {
    if (!isMovable(body_)) {
        // Before the body exists only changes of velocity can be kept.
        if (!body_ && mode == ForceMode::VelocityChange) pendingVelocity_ += force;
        // An impulse becomes a velocity through the mass field: 10 N·s on 5 kg adds 2 m/s. Forces
        // and accelerations need a step to act over, so they are lost here.
        if (!body_ && mode == ForceMode::Impulse && mass > 0) pendingVelocity_ += force / mass;
        return;
    }
    btVector3 f = toBt(force);
    switch (mode) {
    case ForceMode::Force: body_->applyCentralForce(f); break;
    // Dividing by the inverse mass multiplies by the mass: 2 m/s² on 4 kg is 2 / 0.25 = 8 N.
    case ForceMode::Acceleration: body_->applyCentralForce(f / body_->getInvMass()); break;
    case ForceMode::Impulse: body_->applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: body_->setLinearVelocity(body_->getLinearVelocity() + f); break;
    }
    body_->activate(true);
}

// Turns by the simulated rotation, which an interpolated transform may lag behind.
void Rigidbody::addRelativeForce(const Vec3& localForce, ForceMode mode) { addForce(rotation() * localForce, mode); }

void Rigidbody::addTorque(const Vec3& torque, ForceMode mode) {
    if (!isMovable(body_)) return;
    btVector3 t = toBt(torque);
    // Torques that ignore the inertia go through it: t = I * angular acceleration.
    auto throughInertia = [this](const btVector3& a) {
        btMatrix3x3 inv = body_->getInvInertiaTensorWorld();
        // Without a usable inverse there is no torque to compute, as when rotation is locked and
        // the inverse inertia is zero; the result is then no torque.
        if (std::abs(inv.determinant()) < 1e-12f) return btVector3(0, 0, 0);
        return inv.inverse() * a;
    };
    switch (mode) {
    case ForceMode::Force: body_->applyTorque(t); break;
    case ForceMode::Acceleration: body_->applyTorque(throughInertia(t)); break;
    case ForceMode::Impulse: body_->applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: body_->applyTorqueImpulse(throughInertia(t)); break;
    }
    body_->activate(true);
}

void Rigidbody::addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
    if (!isMovable(body_)) return;
    btVector3 f = toBt(force);
    // Bullet expects the offset from the centre of mass, in world axes, not from the object's
    // origin.
    btVector3 r = toBt(worldPoint) - body_->getCenterOfMassPosition();
    // The mass cancels only for the linear part; the spin gained still depends on the inertia.
    float m = 1.0f / body_->getInvMass();
    switch (mode) {
    case ForceMode::Force: body_->applyForce(f, r); break;
    case ForceMode::Acceleration: body_->applyForce(f * m, r); break;
    case ForceMode::Impulse: body_->applyImpulse(f, r); break;
    case ForceMode::VelocityChange: body_->applyImpulse(f * m, r); break;
    }
    body_->activate(true);
}

Vec3 Rigidbody::position() const {
    if (!body_) return transform().position();
    const btTransform& t = body_->getWorldTransform();
    // Uses the centre the body was built around, since centerOfMass may have been edited since.
    // With the centre at (0,1.5,0), an applied offset of (0,0.5,0) and no rotation, the origin is
    // (0,1,0).
    return toVec(t.getOrigin() - t.getBasis() * toBt(appliedCenterOfMass_));
}

Quat Rigidbody::rotation() const {
    if (!body_) return transform().rotation();
    return toQuat(body_->getWorldTransform().getRotation());
}

// The transform is the pose's source of truth between steps: a kinematic body moves there
// at the next step (pushing what is in the way), a dynamic one is placed there.
void Rigidbody::movePosition(const Vec3& world) { transform().setPosition(world); }
void Rigidbody::moveRotation(const Quat& world) { transform().setRotation(world); }

bool Rigidbody::isSleeping() const { return body_ && !body_->isActive(); }

void Rigidbody::wakeUp() {
    if (body_) body_->activate(true);
}

void Rigidbody::sleep() {
    // Bullet's setActivationState ignores requests on a body marked DISABLE_DEACTIVATION, so
    // clearing its velocities would stop it without putting it to sleep.
    if (body_ && isMovable(body_) && body_->getActivationState() != DISABLE_DEACTIVATION) {
        // Cleared so that the body does not resume its old motion when woken.
        body_->setLinearVelocity(btVector3(0, 0, 0));
        body_->setAngularVelocity(btVector3(0, 0, 0));
        body_->setActivationState(ISLAND_SLEEPING);
    }
}

} // namespace engine
