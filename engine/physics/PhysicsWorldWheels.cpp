/*
 * Prepares a body's wheels for the solver before each step. For each wheel a ray is cast from its
 * mount down the suspension, and the contact is stored in that wheel's WheelState. The share of
 * body mass resting on each wheel is cached on the body and recomputed when mounts, mass or centre
 * of mass change. The wheel model then receives states, masses and step length together. Wheels,
 * mounts and states are parallel arrays sharing one index.
 */
#include "engine/physics/PhysicsWorldImpl.h"

#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

#include <cmath>

namespace engine {

const WheelMount& PhysicsWorld::Impl::mountOf(BodyRecord& b, size_t index) {
    WheelCollider& w = *b.wheels[index];
    WheelMount& m = b.wheelMounts[index];
    GameObject& bodyObject = b.rb->gameObject();
    const Transform& t = w.transform();
    // The cache key covers only the wheel's local pose and the body's scale. An object between the
    // two, or a parent above the body, could change unnoticed, so only a direct child of a root
    // body is cached; others are recomputed on each call.
    bool direct = w.gameObject().parent() == &bodyObject && !bodyObject.parent();
    if (direct && m.valid && m.localPosition == t.localPosition() && m.localRotation == t.localRotation() &&
        m.localScale == t.localScale() && m.bodyScale == bodyObject.transform().localScale() && m.center == w.center)
        return m;
    // The mass shares depend on where the mounts are, so they expire with the old mount.
    b.sprungValid = false;
    Mat4 matrix = matrixRelativeTo(w.gameObject(), &bodyObject);
    Vec3 unused, scale;
    Quat rotation;
    decompose(matrix, unused, rotation, scale);
    m.mount = toBt(Vec3(matrix * Vec4(w.center, 1)));
    m.basis = btMatrix3x3(toBt(rotation));
    m.valid = direct;
    m.localPosition = t.localPosition();
    m.localRotation = t.localRotation();
    m.localScale = t.localScale();
    m.bodyScale = bodyObject.transform().localScale();
    m.center = w.center;
    return m;
}

void PhysicsWorld::Impl::castWheel(BodyRecord& b, const btTransform& pose, size_t index, WheelState& s) {
    WheelCollider& w = *b.wheels[index];
    const WheelMount& m = mountOf(b, index);
    s.mount = pose * m.mount;
    btMatrix3x3 basis = pose.getBasis() * m.basis;
    s.up = basis.getColumn(1).normalized();
    float steer = btRadians(w.steerAngle);
    // Yaw by the steer angle about the wheel's up: +z turns towards +x.
    s.steerForward = (basis * btVector3(std::sin(steer), 0, std::cos(steer))).normalized();
    // Suspension 0.3 and radius 0.35 give a reach of 0.65, down to the tyre's bottom at full
    // extension. The minimum radius keeps the ray from having zero length.
    float reach = std::max(w.suspensionDistance, 0.0f) + std::max(w.radius, 0.01f);
    btVector3 to = s.mount - s.up * reach;
    RayFilter ray(s.mount, to);
    // The ray starts at the vehicle itself, whose own colliders would otherwise count as ground.
    ray.skipOwner = &b;
    ray.layerMask = maskFor(w.gameObject().layer);
    dynamics.rayTest(s.mount, to, ray);
    s.grounded = ray.hasHit() && ray.hitCollider;
    // Distance, point and normal keep their old values on a miss, so they mean something only
    // while grounded is true.
    if (!s.grounded) {
        s.ground = nullptr;
        s.groundCollider = nullptr;
        return;
    }
    s.distance = ray.m_closestHitFraction * reach;
    s.point = ray.m_hitPointWorld;
    s.normal = ray.m_hitNormalWorld.normalized();
    s.groundCollider = ray.hitCollider->collider;
    // upcast gives null for a collision object that is not a rigid body; the wheel is then
    // grounded on something that does not move.
    s.ground = const_cast<btRigidBody*>(btRigidBody::upcast(ray.m_collisionObject));
    if (s.ground && (s.ground->isStaticOrKinematicObject() || s.ground->getInvMass() == 0)) s.groundMoving = false;
    else s.groundMoving = s.ground != nullptr;
}

void PhysicsWorld::Impl::simulateWheels(BodyRecord& b) {
    if (b.wheels.empty() || !b.inWorld) return;
    btTransform pose = b.objectPose();
    // Must come before the check below: casting refreshes the mounts and may clear sprungValid.
    for (size_t i = 0; i < b.wheels.size(); ++i) castWheel(b, pose, i, b.wheelStates[i]);
    if (!b.sprungValid || b.sprungForMass != b.mass || b.sprungForCenter != b.com) {
        std::vector<btVector3> mounts, supports;
        // Mounts are stored relative to the body's origin, while the mass split needs them
        // relative to the centre of mass.
        for (const WheelMount& m : b.wheelMounts) mounts.push_back(m.mount - toBt(b.com));
        for (auto& j : joints) {
            if (!j->added) continue;
            // Joints attached to this body also carry part of its weight, whichever end it is on.
            if (j->a == &b) supports.push_back(j->pivotA);
            else if (j->b == &b) supports.push_back(j->pivotB);
        }
        WheelModel::sprungMasses(mounts, supports, b.mass, b.sprung);
        b.sprungValid = true;
        b.sprungForMass = b.mass;
        b.sprungForCenter = b.com;
    }
    WheelBodyParams params;
    params.sprung = &b.sprung;
    params.step = step;
    params.mass = b.mass;
    params.kinematic = b.kinematic;
    params.gravity = b.body->getGravity();
    wheelModel.solve(*b.body, b.wheels, b.wheelStates, params);
}

} // namespace engine
