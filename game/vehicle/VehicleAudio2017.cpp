#include "game/vehicle/VehicleAudio2017.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "game/vehicle/VehicleController2017.h"
#include "platform/vehicle/VehicleMath.h"

namespace game {

void VehicleAudio2017::ChangeGear() {}

float VehicleAudio2017::ULerp(float from, float to, float value) { return platform::uLerp(from, to, value); }

void VehicleAudio2017::start() {
    m_TruckController = gameObject().getComponent<VehicleController2017>();
    audioSource = gameObject().getComponent<engine::AudioSource>();
}

void VehicleAudio2017::update() {}

void VehicleAudio2017::onCollisionEnter(const engine::Collision&) {}

void VehicleAudio2017::registerClass(engine::Registry& registry) {
    using C = VehicleAudio2017;
    registry.add<C>("VehicleAudio2017")
        .field("EngineSound", &C::EngineSound)
        .field("gearShiftClip", &C::gearShiftClip)
        .field("gearVolume", &C::gearVolume)
        .field("pitchMultiplier", &C::pitchMultiplier)
        .field("PitchMin", &C::PitchMin)
        .field("PitchMax", &C::PitchMax)
        .field("vehicleBackingUp", &C::vehicleBackingUp)
        .field("crashVelocity", &C::crashVelocity)
        .field("garageSceneName", &C::garageSceneName)
        .field("crashSound", &C::crashSound)
        .op("ChangeGear", &C::ChangeGear);
}

} // namespace game
