/*
 * Connects the shared engine sound code to the truck: findDriveModel looks up the controller on
 * the same object, and revs passes its Revs on.
 */
#include "game/vehicle/TruckAudio.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "game/menus/scene_names.h"
#include "game/vehicle/TruckController.h"

namespace game {

TruckAudio::TruckAudio() : EngineAudio(scene_names::kGarageMarker) {}

void TruckAudio::findDriveModel() { m_TruckController = gameObject().getComponent<TruckController>(); }

// findDriveModel must have found a controller before this is called.
float TruckAudio::revs() const { return m_TruckController->Revs; }

void TruckAudio::registerClass(engine::Registry& registry) {
    auto builder = registry.add<TruckAudio>("TruckAudio");
    describeFields(builder);
}

} // namespace game
