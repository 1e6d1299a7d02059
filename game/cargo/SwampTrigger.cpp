/*
 * Slows and brakes player vehicles in a trigger volume and restores them when they leave. Enter
 * and exit keep a count of colliders per vehicle in inside_, so the engine power changes once on
 * the way in and once on the way out, while stay rewrites the brake power.
 */
#include "game/cargo/SwampTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"
#include "game/vehicle/VehicleController2017.h"

#include <algorithm>

namespace game {

VehicleController2017* SwampTrigger::vehicleOf(engine::Collider& other) {
    engine::GameObject& object = other.gameObject();
    if (!object.compareTag("Player")) return nullptr;
    auto* vehicle = object.getComponent<VehicleController2017>();
    if (!vehicle) throw engine::MissingReference("'" + object.path() + "' is tagged Player but has no VehicleController2017");
    return vehicle;
}

SwampTrigger::Visitor* SwampTrigger::visitorOf(const VehicleController2017& vehicle) {
    for (auto& visitor : inside_)
        if (visitor.vehicle == &vehicle) return &visitor;
    return nullptr;
}

void SwampTrigger::onTriggerEnter(engine::Collider& other) {
    VehicleController2017* vehicle = vehicleOf(other);
    if (!vehicle) return;
    if (Visitor* visitor = visitorOf(*vehicle)) {
        ++visitor->collidersInside;
        return;
    }
    // Keeps the brake power from before onTriggerStay overwrites it. A later collider takes the
    // branch above, or it would record the swamp's own 100.
    inside_.push_back({vehicle, 1, vehicle->brakePower});
    // A power of 300 becomes 100 with a multiplier of 3, and the exit multiplies it back to 300,
    // provided the multiplier has not changed in between.
    if (slows()) vehicle->enginePower = vehicle->enginePower / brakeMultiplier;
}

void SwampTrigger::onTriggerStay(engine::Collider& other) {
    if (VehicleController2017* vehicle = vehicleOf(other)) vehicle->brakePower = brakePower;
}

void SwampTrigger::onTriggerExit(engine::Collider& other) {
    VehicleController2017* vehicle = vehicleOf(other);
    if (!vehicle) return;
    Visitor* visitor = visitorOf(*vehicle);
    if (!visitor || --visitor->collidersInside > 0) return;
    if (slows()) vehicle->enginePower = vehicle->enginePower * brakeMultiplier;
    vehicle->brakePower = visitor->brakePowerBefore;
    // The pointer offset gives the index in the vector; visitor is invalid after the erase, so
    // this comes last.
    inside_.erase(inside_.begin() + (visitor - inside_.data()));
}

void SwampTrigger::registerClass(engine::Registry& registry) {
    registry.add<SwampTrigger>("SwampTrigger")
        .field("brakeMultiplier", &SwampTrigger::brakeMultiplier)
        .field("brakePower", &SwampTrigger::brakePower);
}

} // namespace game
