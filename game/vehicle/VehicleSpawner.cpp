/*
 * Creates the chosen truck on awake: the stored truck number picks a template name from the list,
 * and that template is instantiated with the spawn point's position and rotation.
 */
#include "game/vehicle/VehicleSpawner.h"

#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/menus/saved_state.h"
#include "game/menus/stored_index.h"

namespace game {

void VehicleSpawner::awake() {
    const int truck = world().prefs().getInt(saved_state::kTruckID);
    const std::string& templateName = storedIndexEntry(vehicles, "vehicles", saved_state::kTruckID, truck);
    // spawnPoint is dereferenced here, so the scene must have set it.
    const engine::Transform& at = spawnPoint->transform();
    world().instantiate(templateName, at.position(), at.rotation());
}

void VehicleSpawner::registerClass(engine::Registry& registry) {
    registry.add<VehicleSpawner>("VehicleSpawner")
        .field("vehicles", &VehicleSpawner::vehicles)
        .field("spawnPoint", &VehicleSpawner::spawnPoint);
}

} // namespace game
