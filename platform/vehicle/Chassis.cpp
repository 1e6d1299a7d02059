/*
 * Helpers for wheeled vehicles that place wheel meshes, narrow the steering with speed, counter
 * body roll and switch the exhaust and dust emitters. They keep nothing between calls, so meshes
 * follow their wheels only as often as the placing functions are called. The limit from either
 * steering formula can be handed to limitSteer() together with the wanted angle.
 */
#include "platform/vehicle/Chassis.h"

#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/ParticleSystem.h"

#include <limits>
#include <string>

namespace platform {

void placeWheelMesh(const engine::WheelCollider& wheel, engine::GameObject& mesh) {
    engine::Vec3 position;
    engine::Quat rotation;
    wheel.getWorldPose(position, rotation);
    mesh.transform().setPosition(position);
    mesh.transform().setRotation(rotation);
}

void placeWheelMeshes(const std::vector<engine::Ref<engine::WheelCollider>>& wheels,
                      const std::vector<engine::Ref<engine::GameObject>>& meshes) {
    // Surplus meshes are ignored. The checks run wheel by wheel, so when one throws, the wheels
    // before it have already been placed.
    for (size_t i = 0; i < wheels.size(); ++i) {
        if (i >= meshes.size())
            throw engine::MissingReference("wheel " + std::to_string(i) + " has no mesh: " + std::to_string(wheels.size()) +
                                           " wheel colliders but " + std::to_string(meshes.size()) + " wheel meshes");
        engine::WheelCollider* wheel = wheels[i].get();
        engine::GameObject* mesh = meshes[i].get();
        if (!wheel) throw engine::MissingReference("wheel collider " + std::to_string(i) + " is not set");
        if (!mesh) throw engine::MissingReference("wheel mesh " + std::to_string(i) + " is not set");
        placeWheelMesh(*wheel, *mesh);
    }
}

float linearSteerLimit(float lockAtRest, float lockAtTop, float speedFraction) {
    // With 30 at rest and 10 at top speed, a fraction of 0.5 gives 20. A fraction of 1.5 gives 0,
    // and anything beyond that turns negative, so callers must keep the fraction in range.
    return lockAtRest + (lockAtTop - lockAtRest) * speedFraction;
}

float inverseSteerLimit(float lock, float speed, float fullLockSpeed) {
    // Written as a negation so that NaN is caught along with zero and negative speeds. An infinite
    // limit passes through limitSteer() without changing the angle.
    if (!(speed > 0)) return std::numeric_limits<float>::infinity();
    // With a lock of 30 and a full-lock speed of 10, speed 20 gives 15 and speed 5 gives 60.
    return lock / (speed / fullLockSpeed);
}

// Expects a limit of zero or more; with a negative one even an angle of 0 would be changed.
float limitSteer(float angle, float limit) { return angle > limit ? limit : angle < -limit ? -limit : angle; }

void applyAntiRoll(engine::Rigidbody& body, const engine::WheelCollider* left, const engine::WheelCollider* right,
                   float stiffness, const engine::Vec3& up) {
    if (!left || !right) return;
    // A wheel in the air counts as uncompressed and receives no force itself, though the grounded
    // wheel opposite still does.
    const float travelLeft = left->isGrounded() ? left->compression() : 0.0f;
    const float travelRight = right->isGrounded() ? right->compression() : 0.0f;
    // With compressions of 0.10 left and 0.04 right and a stiffness of 5000, the left side is
    // pushed up with 300 N and the right pulled down with 300 N. When both wheels are grounded the
    // forces cancel and only the turning effect remains. `up` should have unit length, or it
    // scales the force.
    const float force = (travelLeft - travelRight) * stiffness;
    engine::Vec3 position;
    engine::Quat rotation;
    if (left->isGrounded()) {
        left->getWorldPose(position, rotation);
        body.addForceAtPosition(up * force, position);
    }
    if (right->isGrounded()) {
        right->getWorldPose(position, rotation);
        body.addForceAtPosition(up * -force, position);
    }
}

namespace {

void setEmitting(engine::ParticleSystem& emitter, bool on) {
    if (emitter.emitting != on) emitter.setEmitting(on);
}

} // namespace

void switchExhaust(engine::ParticleSystem& smoke, engine::ParticleSystem& dust, float speed, float smokeSpeedLimit,
                   float throttle) {
    // Smoke and dust are never on together, and both are off at low speed without throttle. A
    // negative speed counts as slow.
    const bool slow = speed < smokeSpeedLimit;
    setEmitting(smoke, slow && throttle > 0);
    setEmitting(dust, !slow);
}

} // namespace platform
