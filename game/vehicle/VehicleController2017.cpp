#include "game/vehicle/VehicleController2017.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "game/vehicle/VehicleAudio2017.h"
#include "platform/vehicle/VehicleMath.h"

namespace game {

void VehicleController2017::Move(float motor, float steer, bool hand) {
    platform::DriverInput input;
    input.setPedal(motor);
    input.setSteer(steer);
    input.setHandbrake(hand);
    drive(input);
}

void VehicleController2017::drive(const platform::DriverInput& input) {
    throttleInput = input.pedal();
    steerInput = input.steer();
    handBrake = input.handbrake();
}

void VehicleController2017::LightIntensity(int type, float value) {
    for (auto& light : type == 0 ? brakeLights : reverseLights)
        if (auto* l = light.get()) l->intensity = value;
}

float VehicleController2017::CurveFactor(float factor) { return platform::curveFactor(factor); }
float VehicleController2017::ULerp(float from, float to, float value) { return platform::uLerp(from, to, value); }

void VehicleController2017::start() {
    rigid = gameObject().getComponent<engine::Rigidbody>();
    audioTruck = gameObject().getComponent<VehicleAudio2017>();
}

void VehicleController2017::update() {}

engine::Routine VehicleController2017::gearChanging() { co_return; }

void VehicleController2017::registerClass(engine::Registry& registry) {
    using C = VehicleController2017;
    registry.add<C>("VehicleController2017")
        .field("canControl", &C::canControl)
        .field("Wheel_Colliders", &C::Wheel_Colliders)
        .field("Wheel_Transforms", &C::Wheel_Transforms)
        .field("steeringWheel", &C::steeringWheel)
        .field("enginePower", &C::enginePower)
        .field("brakePower", &C::brakePower)
        .field("gearsPower", &C::gearsPower)
        .field("maxSteer", &C::maxSteer)
        .field("maxSpeed", &C::maxSpeed)
        .field("numberOfGears", &C::numberOfGears)
        .field("GearShiftDelay", &C::GearShiftDelay)
        .field("brakeLights", &C::brakeLights)
        .field("reverseLights", &C::reverseLights)
        .field("com", &C::com)
        .field("smoke", &C::smoke)
        .field("roadParticle", &C::roadParticle)
        .field("smokeSpeedLimit", &C::smokeSpeedLimit)
        .field("nextGearSpeed", &C::nextGearSpeed);
}

} // namespace game
