/*
 * Connects the shared EngineAudio to this truck: findDriveModel fetches the controller from the
 * same object, and revs passes on its Revs. The controller must be found before revs is called,
 * since revs uses it unchecked.
 */
#include "game/vehicle/VehicleAudio2017.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "game/menus/scene_names.h"
#include "game/vehicle/VehicleController2017.h"

namespace game {

VehicleAudio2017::VehicleAudio2017() : EngineAudio(scene_names::kGarageMarker) {
    PitchMin = 0.4343f;
    PitchMax = 1.7f;
}

void VehicleAudio2017::findDriveModel() { m_TruckController = gameObject().getComponent<VehicleController2017>(); }

float VehicleAudio2017::revs() const { return m_TruckController->Revs; }

void VehicleAudio2017::registerClass(engine::Registry& registry) {
    auto builder = registry.add<VehicleAudio2017>("VehicleAudio2017");
    describeFields(builder).field("vehicleBackingUp", &VehicleAudio2017::vehicleBackingUp);
}

} // namespace game
