/*
 * Sets up the trailer's physics at start and looks after its wheels every frame. SetActive records
 * the hitched state in isActive and passes it to the joint; update reads that flag to decide
 * whether the wheels also get torque.
 */
#include "game/vehicle/Trailer.h"

#include "engine/core/Registry.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "platform/vehicle/Chassis.h"

namespace game {

namespace {

constexpr float kRollingTorque = 0.5f; // N·m on each grounded wheel while hitched

} // namespace

void Trailer::SetActive(bool state) {
    isActive = state;
    engine::Joint* coupling = getComponent<engine::Joint>();
    if (!coupling) throw engine::MissingReference("no coupling joint on '" + gameObject().path() + "'");
    coupling->setEnableCollision(state);
}

void Trailer::start() {
    // Collider 0 leads to the body that takes the centre of mass, so start throws when the list is
    // empty or its first entry is unset.
    if (Wheel_Colliders.empty() || !Wheel_Colliders[0]) throw engine::MissingReference("wheel collider 0 is not set");
    if (engine::Rigidbody* mounted = Wheel_Colliders[0]->attachedRigidbody()) mounted->setCenterOfMass(centerOfMass);
    rigid = getComponent<engine::Rigidbody>();
    rigid->interpolate = true;
}

void Trailer::update() {
    platform::placeWheelMeshes(Wheel_Colliders, Wheel_Transforms);
    if (!isActive) return;
    // A wheel off the ground gets 0, so the torque cannot spin it up in the air.
    for (auto& wheel : Wheel_Colliders) wheel->motorTorque = wheel->isGrounded() ? kRollingTorque : 0.0f;
}

void Trailer::registerClass(engine::Registry& registry) {
    registry.add<Trailer>("Trailer")
        .field("Wheel_Colliders", &Trailer::Wheel_Colliders)
        .field("Wheel_Transforms", &Trailer::Wheel_Transforms)
        .field("centerOfMass", &Trailer::centerOfMass)
        .field("isActive", &Trailer::isActive)
        .op("SetActive", &Trailer::SetActive);
}

} // namespace game
