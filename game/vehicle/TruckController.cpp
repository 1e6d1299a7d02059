#include "game/vehicle/TruckController.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "platform/vehicle/VehicleMath.h"

// The drive model's body comes later; this holds the fields and operations others build on.

namespace game {

void TruckController::Move(float steer, float throttle, float brake) {
    if (!canControl) {
        brakeInput = brakePower;
        return;
    }
    steerInput = steer;
    if (CurrentSpeed < MaxSpeed) motorInput = throttle;
    brakeInput = brake;
}

void TruckController::InputKeyboard() {}

void TruckController::drive(const platform::DriverInput& input) {
    brakeHeld_ = input.handbrake();
    Move(input.steer(), input.pedal(), input.brake() * brakePower);
}

float TruckController::CurveFactor(float factor) { return platform::curveFactor(factor); }
float TruckController::ULerp(float from, float to, float value) { return platform::uLerp(from, to, value); }

void TruckController::CalculateGearFactor() {}
void TruckController::CalculateRevs() {}
void TruckController::Engine() {}
void TruckController::WheelAlign() {}
void TruckController::Smoke() {}
engine::Routine TruckController::GearChanging() { return platform::runAutomaticGearbox(*this); }

platform::Gearbox TruckController::gearbox() const { return {numberOfGears, MaxSpeed, GearShiftDelay}; }

// The engine sound and its gear-change clip belong to the truck's sound component, which is
// not written yet: until then the box shifts without them.
engine::AudioSource* TruckController::engineSound() const { return nullptr; }
void TruckController::gearChangeBegins() {}

void TruckController::start() { rigid = gameObject().getComponent<engine::Rigidbody>(); }
void TruckController::update() {}
void TruckController::fixedUpdate() {}

void TruckController::registerClass(engine::Registry& registry) {
    using C = TruckController;
    registry.add<C>("TruckController")
        .field("canControl", &C::canControl)
        .field("Wheel_Colliders", &C::Wheel_Colliders)
        .field("extra_Rear_Left_WC", &C::extra_Rear_Left_WC)
        .field("extra_Rear_Right_WC", &C::extra_Rear_Right_WC)
        .field("Wheel_Transforms", &C::Wheel_Transforms)
        .field("extra_Rear_Left_T", &C::extra_Rear_Left_T)
        .field("extra_Rear_Right_T", &C::extra_Rear_Right_T)
        .field("MaxSpeed", &C::MaxSpeed)
        .field("numberOfGears", &C::numberOfGears)
        .field("GearShiftDelay", &C::GearShiftDelay)
        .field("backLights", &C::backLights)
        .field("frontLight", &C::frontLight)
        .field("backLightMaterial", &C::backLightMaterial)
        .field("SteeringWheelTransform", &C::SteeringWheelTransform)
        .field("motorPower", &C::motorPower)
        .field("brakePower", &C::brakePower)
        .field("maxSteer", &C::maxSteer)
        .field("minSteer", &C::minSteer)
        .field("CentreOfMass", &C::CentreOfMass)
        .field("smoke", &C::smoke)
        .field("roadParticle", &C::roadParticle)
        .field("smokeSpeedLimit", &C::smokeSpeedLimit)
        .field("gearRatio", &C::gearRatio)
        .routine("GearChanging", &C::GearChanging);
}

} // namespace game
